// Zu_XmlBinBench: the binary XML form against libxml2's own text form, on one document of
// about 10 MB: reading (LoadBin against xmlReadMemory) and writing (SaveBin against
// xmlDocDumpMemory).
#include <benchmark/benchmark.h>

#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "bench/Zu_BenchCatalogue.h"
#include "foundation/Zu_Buffer.h"
#include "object/Zu_XmlDoc.h"

namespace {

const std::string& DocumentText() { return ZuBenchCatalogueText(); }

// The caller owns the returned tree and must free it with xmlFreeDoc. The name "bench.xml" only
// labels the document; the bytes come from memory, and XML_PARSE_NONET bars network access.
xmlDoc* ParseText()
{
    const std::string& text = DocumentText();
    return xmlReadMemory(text.data(), int(text.size()), "bench.xml", nullptr, XML_PARSE_NONET);
}

const Zu_Buffer& BinaryForm()
{
    // Parses the text and saves it in binary form once. BM_BinaryLoad asks for it before its loop,
    // so this preparation is not timed.
    static const Zu_Buffer bytes = [] {
        Zu_XmlDoc doc;
        doc.LoadXML(DocumentText().data(), int(DocumentText().size()));
        Zu_Buffer out;
        doc.SaveBin(out);
        return out;
    }();
    return bytes;
}

// Each benchmark passes the size of the form it reads or writes, so text and binary byte rates
// have different bases; compare the times per pass instead.
void SetBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Loads time the building of the tree; freeing it (the same work for both) is left out.
void BM_TextLoad(benchmark::State& state)
{
    for (auto _ : state) {
        xmlDoc* doc = ParseText();
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        xmlFreeDoc(doc);
        state.ResumeTiming();
    }
    SetBytes(state, DocumentText().size());
}

void BM_BinaryLoad(benchmark::State& state)
{
    const Zu_Buffer& bytes = BinaryForm();
    for (auto _ : state) {
        Zu_XmlDoc doc;
        benchmark::DoNotOptimize(doc.LoadBin(bytes.GetBytes(), bytes.GetLength()));
        state.PauseTiming();
        // Freed by hand while the clock is stopped; left to the end of the scope, the release
        // would come after ResumeTiming.
        doc.FreeDoc();
        state.ResumeTiming();
    }
    SetBytes(state, size_t(bytes.GetLength()));
}

void BM_TextSave(benchmark::State& state)
{
    xmlDoc* doc = ParseText();
    size_t size = 0;
    for (auto _ : state) {
        xmlChar* text = nullptr;
        int length = 0;
        // libxml2 allocates a new text for each dump and the caller must free it, so the
        // allocation and xmlFree are both timed.
        xmlDocDumpMemory(doc, &text, &length);
        size = size_t(length);
        xmlFree(text);
    }
    xmlFreeDoc(doc);
    SetBytes(state, size);
}

void BM_BinarySave(benchmark::State& state)
{
    Zu_XmlDoc doc;
    doc.LoadXML(DocumentText().data(), int(DocumentText().size()));
    // Kept across passes, unlike the text of BM_TextSave, and its final length supplies the byte
    // count.
    Zu_Buffer out;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.SaveBin(out));
    SetBytes(state, size_t(out.GetLength()));
}

}  // namespace

BENCHMARK(BM_TextLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinarySave)->Unit(benchmark::kMillisecond);
