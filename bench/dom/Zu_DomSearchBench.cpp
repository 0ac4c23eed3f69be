// Zu_DomSearchBench: the DOM's element searches on one document of about 10 MB, beside bare
// libxml2 (xmlReadMemory and xmlXPathEval): parsing, and searches by tag pattern, by attribute
// value and by XPath. Each search benchmark runs 1,000 searches; the time shown is per search.
#include <benchmark/benchmark.h>

#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include "bench/Zu_BenchCatalogue.h"
#include "dom/Zu_DomDocument.h"
#include "dom/Zu_DomParser.h"

namespace {

constexpr int kSearches = 1000;

const std::string& DocumentText() { return ZuBenchCatalogueText(); }

// One DOM document for every search benchmark, parsed on first use.
Zu_DomDocument* DomDocument()
{
    static Zu_DomDocument* doc = [] {
        Zu_DomParser* parser = new Zu_DomParser();
        parser->AddRef();
        Zu_DomDocument* d = parser->ParseFromString(Zu_XString(DocumentText().c_str()),
                                                    Zu_XString("text/xml"));
        d->AddRef();
        parser->Release();
        return d;
    }();
    return doc;
}

xmlDoc* BareDocument()
{
    static xmlDoc* doc = [] {
        DomDocument();  // the same parser defaults (blank text dropped)
        const std::string& text = DocumentText();
        return xmlReadMemory(text.data(), int(text.size()), nullptr, "utf-8", 0);
    }();
    return doc;
}

// Each search's result array is released inside the loop, as a script's would be.
template <class Search>
void RunDom(benchmark::State& state, Search search)
{
    Zu_DomDocument* doc = DomDocument();
    int64_t found = 0;
    for (auto _ : state) {
        Zu_DomNodeArrayObject* array = search(doc);
        array->AddRef();
        found = array->GetCount();
        array->Release();
    }
    state.counters["found"] = double(found);
}

void RunBare(benchmark::State& state, const char* expr)
{
    xmlDoc* doc = BareDocument();
    int64_t found = 0;
    for (auto _ : state) {
        xmlXPathContext* ctx = xmlXPathNewContext(doc);
        xmlXPathObject* result = xmlXPathEval(reinterpret_cast<const xmlChar*>(expr), ctx);
        found = result && result->nodesetval ? result->nodesetval->nodeNr : 0;
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(ctx);
    }
    state.counters["found"] = double(found);
}

void BM_ParseDom(benchmark::State& state)
{
    DomDocument();
    Zu_DomParser* parser = new Zu_DomParser();
    parser->AddRef();
    const Zu_XString text(DocumentText().c_str());
    const Zu_XString mime("text/xml");
    for (auto _ : state) {
        Zu_DomDocument* doc = parser->ParseFromString(text, mime);
        doc->AddRef();
        doc->Release();
    }
    parser->Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DocumentText().size()));
}

void BM_ParseBare(benchmark::State& state)
{
    const std::string& text = DocumentText();
    for (auto _ : state)
        xmlFreeDoc(xmlReadMemory(text.data(), int(text.size()), nullptr, "utf-8", 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_TagPatternDom(benchmark::State& state)
{
    const Zu_XString pattern("ti*e");
    RunDom(state, [&](Zu_DomDocument* doc) { return doc->GetElementsByTagName(pattern); });
}

// libxml2's XPath has no glob: the plain name finds the same elements.
void BM_TagNameBare(benchmark::State& state) { RunBare(state, "//title"); }

void BM_AttributeDom(benchmark::State& state)
{
    const Zu_XString tag("item"), attr("price"), value("7.07");
    RunDom(state, [&](Zu_DomDocument* doc) { return doc->GetElementsByTagAttribute(tag, attr, value); });
}

void BM_AttributeBare(benchmark::State& state) { RunBare(state, "//item[@price='7.07']"); }

void BM_XPathDom(benchmark::State& state)
{
    const Zu_XString path("item[@id='5000']/title");
    RunDom(state, [&](Zu_DomDocument* doc) { return doc->GetElementsByTagPath(path); });
}

void BM_XPathBare(benchmark::State& state) { RunBare(state, "//item[@id='5000']/title"); }

}  // namespace

BENCHMARK(BM_ParseDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagPatternDom)->Iterations(kSearches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagNameBare)->Iterations(kSearches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttributeDom)->Iterations(kSearches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttributeBare)->Iterations(kSearches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XPathDom)->Iterations(kSearches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XPathBare)->Iterations(kSearches)->Unit(benchmark::kMillisecond);
