/*
 * Measures the QZML parser and emitter on one large generated style sheet. The parse benchmark
 * turns the text into a document every round, while the emit benchmark parses once, untimed, and
 * then writes the document back to text over and over. Both use the same generator, whose output
 * is the same on every call, so their figures refer to the same content.
 */
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include <framework/qzml/qzml.h>

namespace {

// A style sheet of about 1 MB in 20,000 lines: widget styles with nested states, lists,
// comments and multi-line blocks, the mix the user interface loads at start.
std::string makeStyleSheet()
{
    std::string text;
    text.reserve(1 << 20);
    int line = 0;
    // The limit is tested only between styles, so the last style is always complete. At 28 lines a
    // style, the loop stops after 715 styles with 20,020 lines.
    for(int style = 0; line < 20000; ++style) {
        const std::string n = std::to_string(style);
        const std::string lines[] = {
            "// style number " + n +
                " with its hover, pressed and disabled states and its label child, as the sheet generator writes it "
                "for the parser benchmark; every style has the same shape and differs only in its number, so the tree "
                "it gives is large but regular",
            "ButtonStyleWithAFairlyLongName" + n + " < UIButtonBaseStyleWithAnotherLongName",
            "  font: verdana-11px-antialised-with-a-longer-font-name-and-a-style-suffix-" + n,
            "  color: #dfdfdfff",
            "  size: 106 23",
            "  text-offset: 0 0",
            "  image-source: "
            "/images/ui/buttons/standard/button_standard_with_a_rather_long_path_and_name_for_the_theme_" +
                n + "_normal.png",
            "  image-clip: 0 0 22 23",
            "  image-border: 3",
            "  padding: [5, 10, \"5\", 10, \"a, quoted item\", last]",
            "  tooltip: |",
            "    A button that does something useful when it is clicked by the player with the left mouse button on "
            "the game screen,",
            "    and shows this text of three lines when the mouse pointer hovers over it for a little while without "
            "moving,",
            "    then hides it again as soon as the pointer leaves the button or the button is pressed down by the "
            "player.",
            "  $hover !disabled:",
            "    image-clip: 0 23 22 23",
            "    color: #ffffffff",
            "  $pressed:",
            "    image-clip: 0 46 22 23",
            "    text-offset: 1 1",
            "  $disabled:",
            "    color: #dfdfdf88",
            "    opacity: 0.5",
            "  Label",
            "    id: label" + n,
            "    anchors.centerIn: parent",
            "    text: \"Click here to open the window of this button, number " + n +
                ", and to see the details of what it does there\"",
            "",
        };
        for(const std::string& l : lines) {
            text += l;
            text += '\n';
            // Counts one line a string, which holds only while no string in the array contains a
            // line break of its own.
            ++line;
        }
    }
    return text;
}

void BM_ParseStyleSheet(benchmark::State& state)
{
    const std::string text = makeStyleSheet();
    for(auto _ : state) {
        // Parsing consumes the stream, so each round needs a new one. Copying the text into it is
        // part of the measured time, and so is releasing the document at the end of the round.
        std::istringstream in(text);
        QZMLDocumentPtr doc = QZMLDocument::parse(in, "/styles/generated.qzui");
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseStyleSheet)->Unit(benchmark::kMillisecond);

void BM_EmitStyleSheet(benchmark::State& state)
{
    std::istringstream in(makeStyleSheet());
    // The document is shared by all rounds, so emit must leave it unchanged for the rounds to be
    // comparable.
    const QZMLDocumentPtr doc = QZMLDocument::parse(in, "/styles/generated.qzui");
    for(auto _ : state) {
        // Each round builds the whole text in a new string and frees it again, so the measured
        // time includes that memory work.
        std::string text = doc->emit();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_EmitStyleSheet)->Unit(benchmark::kMillisecond);

} // namespace
