// Zu_BenchCatalogue: the XML document of about 10 MB that the XML benchmarks share: records of a
// catalogue with attributes, text values and nested lists.
#pragma once

#include <cstdio>
#include <string>

inline const std::string& ZuBenchCatalogueText()
{
    static const std::string text = [] {
        std::string xml = "<catalogue version=\"1\">";
        char record[512];
        for (int i = 0; xml.size() < 10u * 1024 * 1024; ++i) {
            std::snprintf(record, sizeof record,
                          "<item id=\"%d\" name=\"item%d\" price=\"%d.%02d\" state=\"active\">"
                          "<title>Title of item %d</title><note>plain text &amp; more</note>"
                          "<tags><tag>red</tag><tag>size-%d</tag><tag>stock</tag></tags></item>",
                          i, i, i % 1000, i % 100, i, i % 7);
            xml += record;
        }
        xml += "</catalogue>";
        return xml;
    }();
    return text;
}
