// Tests of the debug link: set-up and refusals, the handshake, requests answered while the
// engine waits, texts and indexes from the debugger, closing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/run/Zu_ScriptDebugContext.h"
#include "tests/ScriptLib/run/Zu_ScriptDebugPeer.h"
#include "tests/ScriptLib/run/Zu_ScriptHostTestUtil.h"

namespace {

// Gives a name like mktest_4711_0: the process id keeps test programs that run side by side apart,
// the counter keeps links within one program apart. This matters because a link refuses a name
// whose mapping already exists. The counter is atomic, so calls from several threads would still
// get different names.
std::string LinkName()
{
    static std::atomic<int> serial{0};
    return "mktest_" + std::to_string(getpid()) + "_" + std::to_string(serial++);
}

// Pushes an entry as a running script would. The local reference is released before the return, so
// the pointer handed back owns nothing: use it only while something else, such as the debug
// context, holds the entry.
Zu_ScriptCallStackInfo* AddEntry(Zu_ScriptDebugContext& debug, const char* script, int32_t line,
                                 const char* callText)
{
    Zu_ScriptCallStackInfo* entry = new Zu_ScriptCallStackInfo();
    entry->AddRef();
    entry->m_strScriptName = Zu_XString(script);
    entry->m_nLine = line;
    entry->m_strCallText = Zu_XString(callText);
    debug.PushCallStack(entry);
    entry->Release();
    return entry;
}

}  // namespace

TEST(ScriptDebugLink, InitializeRefusesAnEmptyNameAndAMappingItDidNotMake)
{
    Zu_ScriptDebugContextImpl empty;
    EXPECT_EQ(0, empty.InitializeNames(Zu_XString("")));
    EXPECT_EQ(nullptr, empty.GetBlock());
    EXPECT_EQ(0, empty.IsDebugEnable());
    EXPECT_EQ(0, empty.DebugGo());
    EXPECT_EQ(ZU_DEBUGWAIT_NONE, empty.WaitEvent(0));
    EXPECT_EQ(0, empty.Finalize());

    // A mapping of the link's name that someone else made, of the right size or not.
    for (int32_t size : {16, kZuDebugBlockSize}) {
        // A new name for each size, so that the second round cannot be refused because of the
        // first round's mapping.
        const std::string name = LinkName();
        Zu_SharedMemory squatter;
        ASSERT_EQ(0, squatter.Create(("OvDebug_" + name).c_str(), 'w', size, 0));
        // A marker byte inside the foreign mapping: finding it unchanged after the refusal shows
        // that the link did not write over it.
        squatter.GetView()[8] = 'k';
        Zu_ScriptDebugContextImpl link;
        EXPECT_EQ(0, link.InitializeNames(Zu_XString(name.c_str()))) << size;
        EXPECT_EQ(nullptr, link.GetBlock()) << size;
        EXPECT_EQ('k', squatter.GetView()[8]) << size;
    }

    const std::string name = LinkName();
    Zu_ScriptDebugContextImpl link;
    ASSERT_EQ(1, link.InitializeNames(Zu_XString(name.c_str())));
    ASSERT_NE(nullptr, link.GetBlock());
    DebugPeer peer;
    ASSERT_TRUE(peer.Attach(name));
    EXPECT_EQ(kZuDebugBlockSize, peer.Int(kZuDebugCommand));  // written when the mapping is made

    // No debugger thread is needed in this part: each request is sent before the WaitEvent that
    // takes it, so it is already pending. That is why even a wait of 0 finds the resume below.
    EXPECT_EQ(ZU_DEBUGWAIT_FAILED, link.WaitEvent(10));  // nothing sent in time
    peer.Send(99, 0);
    EXPECT_EQ(ZU_DEBUGWAIT_ANSWERED, link.WaitEvent(1000));  // unknown: ignored, wait on
    peer.Send(ZU_DEBUGCMD_CALLSTACK, -1);
    EXPECT_EQ(ZU_DEBUGWAIT_NONE, link.WaitEvent(1000));  // a request that cannot be answered
    peer.Send(ZU_DEBUGCMD_RESUME, 0);
    EXPECT_EQ(ZU_DEBUGWAIT_RESUME, link.WaitEvent(0));
}

// IsDebugEnable sends a note carrying a drawn number and then waits for the answer, so the
// debugger has to run on a second thread. Only the handshake command with exactly that number
// enables the link.
TEST(ScriptDebugLink, HandshakeNeedsTheDrawnNumberEchoed)
{
    struct Case {
        const char* what;
        int32_t code;     // the answer's command, 0 for no answer
        int32_t offset;   // added to the drawn number
        int32_t enabled;
    };
    // If 7 is drawn, the first case answers 7 and is accepted, while the second answers 8 and is
    // refused. The third sends the right number under the wrong command. In the last the engine's
    // wait has to end without an answer.
    const Case cases[] = {
        {"echo", ZU_DEBUGCMD_HANDSHAKE, 0, 1},
        {"wrong number", ZU_DEBUGCMD_HANDSHAKE, 1, 0},
        {"other command", ZU_DEBUGCMD_RESUME, 0, 0},
        {"no answer", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string name = LinkName();
        Zu_ScriptDebugContextImpl link;
        ASSERT_EQ(1, link.InitializeNames(Zu_XString(name.c_str())));
        DebugPeer peer;
        ASSERT_TRUE(peer.Attach(name));
        // Declared outside the thread because the checks below read it; they do so only after the
        // join, when the thread has finished writing.
        DebugNote note;
        std::thread debugger([&] {
            if (peer.Wait(note) && c.code != 0)
                peer.Send(c.code, note.argument + c.offset);
        });
        EXPECT_EQ(c.enabled, link.IsDebugEnable()) << c.what;
        debugger.join();
        EXPECT_EQ(ZU_DEBUGNOTE_HANDSHAKE, note.code) << c.what;
        EXPECT_GE(note.argument, 0) << c.what;
        EXPECT_LE(note.argument, 32000) << c.what;
    }
}

// The engine stops at a line; the debugger asks for call-stack entries, selects frames, sends
// what it should not, then resumes.
TEST(ScriptDebugLink, RequestsAreAnsweredWhileTheEngineWaitsAtALine)
{
    const std::string name = LinkName();
    Zu_ScriptDebugContextImpl link;
    ASSERT_EQ(1, link.InitializeNames(Zu_XString(name.c_str())));
    // Pushed oldest first. Requests count from the newest entry, so index 0 is lib.js and index 1
    // is main.js.
    AddEntry(link, "main.js", 1, "");
    AddEntry(link, "lib.js", 7, "f(a=1, b=undefined)");
    DebugPeer peer;
    ASSERT_TRUE(peer.Attach(name));

    std::vector<DebugNote> notes;
    std::thread debugger([&] {
        DebugNote note;
        // Sends one request and waits for its one answer before the next, which keeps the notes in
        // the order of the expected rows. An answer that does not come leaves the list short, and
        // the size check below catches it.
        auto ask = [&](int32_t code, int32_t argument) {
            peer.Send(code, argument);
            if (peer.Wait(note))
                notes.push_back(note);
        };
        // The engine speaks first: requests make sense only after the line note, when it has
        // stopped and is waiting.
        if (!peer.Wait(note))
            return;
        notes.push_back(note);                       // the line
        ask(ZU_DEBUGCMD_CALLSTACK, 0);
        ask(ZU_DEBUGCMD_CALLSTACK, 1);
        ask(ZU_DEBUGCMD_CALLSTACK, 2);               // beyond the stack
        ask(ZU_DEBUGCMD_CALLSTACK, 0x7FFFFFFF);
        ask(ZU_DEBUGCMD_ACTIVE, 1);
        ask(ZU_DEBUGCMD_ACTIVE, 5);                  // beyond the stack: none
        ask(ZU_DEBUGCMD_ACTIVE, int32_t(0x80000000u));
        // Resume ends the engine's wait and gets no note in return, so it is sent directly and not
        // through ask, which would wait for an answer.
        peer.Send(ZU_DEBUGCMD_RESUME, 0);
    });
    ZuDebugLineMark(&link, 12);
    debugger.join();

    // A null text, commandText or line means that the field is not compared for that row.
    struct Expected {
        int32_t code, argument;
        const char* text;
        const char* commandText;
        const char* line;
    };
    // One line note and seven answers. An index beyond the stack is handled in two ways: a
    // call-stack request gets its own index back with empty texts, while a selection gets -1,
    // meaning that no frame is selected.
    const Expected expected[] = {
        {ZU_DEBUGNOTE_LINE, 12, "lib.js", nullptr, nullptr},
        {ZU_DEBUGNOTE_CALLSTACK, 0, "f(a=1, b=undefined)", "lib.js", "12"},
        {ZU_DEBUGNOTE_CALLSTACK, 1, "", "main.js", "1"},
        {ZU_DEBUGNOTE_CALLSTACK, 2, "", "", ""},
        {ZU_DEBUGNOTE_CALLSTACK, 0x7FFFFFFF, "", "", ""},
        {ZU_DEBUGNOTE_ACTIVE, 1, nullptr, nullptr, nullptr},
        {ZU_DEBUGNOTE_ACTIVE, -1, nullptr, nullptr, nullptr},
        {ZU_DEBUGNOTE_ACTIVE, -1, nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(std::size(expected), notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(expected[i].code, notes[i].code) << i;
        EXPECT_EQ(expected[i].argument, notes[i].argument) << i;
        if (expected[i].text) {
            EXPECT_EQ(expected[i].text, notes[i].text) << i;
        }
        if (expected[i].commandText) {
            EXPECT_EQ(expected[i].commandText, notes[i].commandText) << i;
        }
        if (expected[i].line) {
            EXPECT_EQ(expected[i].line, notes[i].line) << i;
        }
    }
    EXPECT_EQ(-1, link.GetActiveIndex());  // the next line selects the newest again
}

TEST(ScriptDebugLink, TextsFromTheDebuggerAreReadBoundedAndTextsToItAreCut)
{
    const std::string name = LinkName();
    Zu_ScriptDebugContextImpl link;
    ASSERT_EQ(1, link.InitializeNames(Zu_XString(name.c_str())));
    // A script name longer than the field, ending in a character of two bytes at the cut.
    std::string longName(kZuDebugTextMax - 1, 'n');
    // The two bytes of this character stand at positions kZuDebugTextMax - 1 and kZuDebugTextMax,
    // so only its first byte would fit. The expected text therefore ends before it: a cut drops
    // the whole character and does not leave half of one.
    longName += "\xC3\xA9tail";
    AddEntry(link, longName.c_str(), 3, "");
    DebugPeer peer;
    ASSERT_TRUE(peer.Attach(name));

    std::vector<DebugNote> notes;
    std::thread debugger([&] {
        DebugNote note;
        if (!peer.Wait(note))
            return;
        notes.push_back(note);
        // A watch text without terminator, filling its whole field.
        std::memset(peer.Block() + kZuDebugCommandText, 'x', size_t(kZuDebugTextField));
        // The field is filled before this call, since the engine may read it as soon as the
        // request arrives.
        peer.Send(ZU_DEBUGCMD_WATCH, -1);
        if (peer.Wait(note))
            notes.push_back(note);
        peer.Send(ZU_DEBUGCMD_RESUME, 0);
    });
    ZuDebugLineMark(&link, 4);
    debugger.join();

    ASSERT_EQ(2u, notes.size());
    EXPECT_EQ(std::string(kZuDebugTextMax - 1, 'n'), notes[0].text);
    EXPECT_EQ(ZU_DEBUGNOTE_WATCH, notes[1].code);
    EXPECT_EQ(-4, notes[1].argument);  // no script to evaluate it in
    EXPECT_EQ("", notes[1].text);
}

TEST(ScriptDebugLink, FinalizeTellsTheDebuggerAndClosesTheLink)
{
    const std::string name = LinkName();
    Zu_ScriptDebugContextImpl link;
    ASSERT_EQ(1, link.InitializeNames(Zu_XString(name.c_str())));
    DebugPeer peer;
    ASSERT_TRUE(peer.Attach(name));
    DebugNote note;
    // The thread has to be listening while Finalize runs, because the closing note is sent from
    // there.
    std::thread debugger([&] { peer.Wait(note); });
    EXPECT_EQ(1, link.Finalize());
    debugger.join();
    EXPECT_EQ(ZU_DEBUGNOTE_CLOSE, note.code);
    // Read through the peer's own view of the mapping, which is still usable although the link has
    // given up its block.
    EXPECT_EQ(ZU_DEBUGCMD_CLOSE, peer.Int(kZuDebugCommand));
    EXPECT_EQ(nullptr, link.GetBlock());
    EXPECT_EQ(0, link.DebugGo());
    EXPECT_EQ(0, link.GetCallStackInfo(0));
    // The name is free again: a new link may be made under it.
    peer.Detach();
    // As a link refuses a name whose mapping exists, success here shows that nothing is left under
    // it once both sides have let go.
    Zu_ScriptDebugContextImpl again;
    EXPECT_EQ(1, again.InitializeNames(Zu_XString(name.c_str())));
}

// Entries are taken out by identity and not from the top. Here the older one goes first, as
// happens when another thread has pushed in between, and the newer one must stay.
TEST(ScriptDebugLink, AnActivationRemovesItsOwnEntry)
{
    Zu_ScriptDebugContext debug;
    Zu_ScriptCallStackInfo* first = AddEntry(debug, "a.js", 1, "");
    Zu_ScriptCallStackInfo* second = AddEntry(debug, "b.js", 2, "");  // another thread's
    EXPECT_TRUE(debug.RemoveCallStack(first));
    ASSERT_EQ(1, debug.GetCallStackCount());
    EXPECT_EQ(second, debug.GetCallStackFromNewest(0));
    // Removing an entry that is no longer on the stack reports false and leaves the others alone.
    EXPECT_FALSE(debug.RemoveCallStack(first));
    EXPECT_EQ(1, debug.SetActiveCallStack(0));
    EXPECT_EQ(second, debug.GetActiveCallStack());
    EXPECT_TRUE(debug.RemoveCallStack(second));
    // Removing the selected entry also ends the selection, so no pointer to a removed entry is
    // given out.
    EXPECT_EQ(nullptr, debug.GetActiveCallStack());
    EXPECT_EQ(0, debug.SetLastLine(3));
}

// ---- a script under the debugger ----

namespace {

// One request the debugger makes when the script stops at a line, and the answer it expects.
struct DebugRequest {
    int32_t command;
    int32_t argument;
    const char* text;        // watch text
    // For a call-stack request, the index asked for; for a selection, the selected index or -1.
    // For a watch with argument -1 it tells the kind of result in these tests: -1 a plain value,
    // -2 an array, -3 an object, -4 no result. For a watch with an index, see the rows for o and
    // arr.
    int32_t noteArgument;
    // Null where the answer's text is not compared, as in the selection rows.
    const char* noteText;
    const char* scriptName;  // call-stack answers: offset 128 and 520
    // Compared only when scriptName is set, and then it must not be null, because it is compared
    // with a std::string.
    const char* line;
};

// Runs source on a host with a link installed; the debugger answers every notification,
// makes the requests at the first stop on stopLine and records every notification.
struct DebuggedRun {
    // Stays 0 when the link cannot be set up, so it does not prove by itself that the script ran;
    // result and entriesLeft do.
    int32_t status = 0;
    std::string result;
    std::vector<DebugNote> notes;
    // Answers to the requests are kept apart from the notes the engine sends on its own, so
    // answers[i] belongs to requests[i] as long as none is missing.
    std::vector<DebugNote> answers;
    // Call-stack entries still there after the run, expected to be 0. The -1 remains if the run
    // never took place, so a check against 0 fails then too.
    int32_t entriesLeft = -1;
};

// The script runs on the calling thread and the debugger on a second one, which answers each note
// with a resume so that the script can go on. A stopLine that no line has, such as -1, makes no
// requests and only records.
DebuggedRun RunUnderDebugger(const char* source, int32_t stopLine,
                             const std::vector<DebugRequest>& requests)
{
    DebuggedRun run;
    const std::string name = LinkName();
    Zu_ScriptDebugContextImpl link;
    if (link.InitializeNames(Zu_XString(name.c_str())) != 1)
        return run;
    DebugPeer peer;
    if (!peer.Attach(name))
        return run;
    std::thread debugger([&] {
        bool asked = false;
        DebugNote note;
        // Ends with the closing note that Finalize sends below, or when a wait fails. The closing
        // note itself is not recorded.
        while (peer.Wait(note) && note.code != ZU_DEBUGNOTE_CLOSE) {
            run.notes.push_back(note);
            // Only the first stop counts: in a loop or a recursion the same line comes up again,
            // and repeated requests would no longer match the list.
            if (note.code == ZU_DEBUGNOTE_LINE && note.argument == stopLine && !asked) {
                asked = true;
                for (const DebugRequest& r : requests) {
                    peer.Send(r.command, r.argument, r.text);
                    DebugNote answer;
                    if (peer.Wait(answer))
                        run.answers.push_back(answer);
                }
            }
            peer.Send(ZU_DEBUGCMD_RESUME, 0);
        }
    });
    {
        ScriptHost host(Hooks::Recording);
        Zu_ScriptDebugContext::SetDebugContext(&link);
        Zu_Variant result;
        run.status = host.Run(source, result);
        run.result = TextOf(result);
        // The call stack may be shared between threads, so its count is read under the link's
        // lock.
        link.Lock();
        run.entriesLeft = link.GetCallStackCount();
        link.Unlock();
        // The installed context is a pointer to the local link, so it is taken out before the link
        // closes and goes out of scope, and also before the host is destroyed.
        Zu_ScriptDebugContext::SetDebugContext(nullptr);
    }
    // Must come before the join: the debugger thread is still waiting for a note, and the closing
    // note is what ends its loop.
    link.Finalize();
    // The thread writes into run and uses peer by reference, so neither may be returned or
    // destroyed before it has ended.
    debugger.join();
    return run;
}

// Drops the texts, so that a whole run can be compared with a short table of pairs.
std::vector<std::pair<int32_t, int32_t>> CodesAndArguments(const std::vector<DebugNote>& notes)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const DebugNote& n : notes)
        out.emplace_back(n.code, n.argument);
    return out;
}

// The tests below name lines of this script by number (2, 3, 5 and 6), so adding or removing a
// line here changes their expectations. f gets one argument for its two parameters, which gives
// b=undefined in the call text.
const char kScript[] =
    "function f(a, b) {\n"
    "    var c = a + 1, o = {k: 1}, arr = [5, 6];\n"
    "    return c;\n"
    "}\n"
    "var x = f(1);\n"
    "x;\n";

}  // namespace

TEST(ScriptDebugLink, AScriptStopsAtEveryLineAndAnnouncesCalls)
{
    const DebuggedRun run = RunUnderDebugger(kScript, -1, {});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("2", run.result);
    EXPECT_EQ(0, run.entriesLeft);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {ZU_DEBUGNOTE_LINE, 5},  {ZU_DEBUGNOTE_ENTER, 0}, {ZU_DEBUGNOTE_LINE, 2},
        {ZU_DEBUGNOTE_LINE, 3},  {ZU_DEBUGNOTE_LEAVE, 3}, {ZU_DEBUGNOTE_LINE, 6},
    };
    EXPECT_EQ(expected, CodesAndArguments(run.notes));
    for (const DebugNote& n : run.notes)
        EXPECT_EQ("test", n.text);
}

// Statements the interpreter would run in its faster form stop at their lines too: every
// iteration of a loop reports its condition and body lines, in a function and at module level.
TEST(ScriptDebugLink, ALoopOfPlainStatementsStopsAtEveryLineOfEveryIteration)
{
    // The loop header in f is split so that its start (3) and its condition with the update (4)
    // have different lines and can be told apart in the result.
    const char source[] =
        "function f(n) {\n"
        "    var s = 0;\n"
        "    for (var i = 0;\n"
        "         i < n; i++)\n"
        "        s = s + i;\n"
        "    return s;\n"
        "}\n"
        "var t = 0;\n"
        "for (var k = 0; k < 2; k++)\n"
        "    t = t + f(2);\n"
        "t;\n";
    const DebuggedRun run = RunUnderDebugger(source, -1, {});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("2", run.result);
    std::vector<int32_t> lines;
    for (const DebugNote& n : run.notes) {
        if (n.code == ZU_DEBUGNOTE_LINE)
            lines.push_back(n.argument);
    }
    // A call: the condition (4) and the body (5) twice, the update and the condition (4, 4)
    // after each body, the return.
    const std::vector<int32_t> call = {2, 4, 5, 4, 4, 5, 4, 4, 6};
    std::vector<int32_t> expected = {8, 9};
    for (int iteration = 0; iteration < 2; ++iteration) {
        expected.push_back(10);
        expected.insert(expected.end(), call.begin(), call.end());
        expected.insert(expected.end(), {9, 9});
    }
    expected.push_back(11);
    EXPECT_EQ(expected, lines);
}

TEST(ScriptDebugLink, TheDebuggerReadsTheCallStackAndWatchesInTheSelectedFrame)
{
    // The order matters, because a selection lasts until the next one. The watches first read f's
    // locals; after selecting 1 they see the module, where f is known but c is not; the invalid 9
    // drops the selection, and c is 2 again. Watches that would assign, call or declare give -4.
    // Past the end, o (one member) returns the index with an empty name, while arr (two elements)
    // returns -1.
    const std::vector<DebugRequest> requests = {
        {ZU_DEBUGCMD_CALLSTACK, 0, nullptr, 0, "f(a=1, b=undefined)", "test", "3"},
        {ZU_DEBUGCMD_CALLSTACK, 1, nullptr, 1, "", "test", "5"},
        {ZU_DEBUGCMD_WATCH, -1, "c", -1, "2", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "a * 10 + c", -1, "12", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "c++", -4, "", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "f(2)", -4, "", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "var d = 1", -4, "", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "function g() {}", -4, "", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "(", -4, "", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "o", -3, "[object Object]", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, 0, "o", 0, "k", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, 1, "o", 1, "", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "arr", -2, "5,6", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, 1, "arr", 1, "1", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, 2, "arr", -1, "", nullptr, nullptr},
        {ZU_DEBUGCMD_ACTIVE, 1, nullptr, 1, nullptr, nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "typeof f", -1, "function", nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "c", -4, "", nullptr, nullptr},  // no name of the module
        {ZU_DEBUGCMD_ACTIVE, 9, nullptr, -1, nullptr, nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "c", -1, "2", nullptr, nullptr},
    };
    const DebuggedRun run = RunUnderDebugger(kScript, 3, requests);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("2", run.result);  // the watches changed nothing
    EXPECT_EQ(0, run.entriesLeft);
    ASSERT_EQ(requests.size(), run.answers.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        const DebugRequest& r = requests[i];
        const DebugNote& a = run.answers[i];
        const std::string what = std::to_string(i) + " " + (r.text ? r.text : "");
        EXPECT_EQ(r.command == ZU_DEBUGCMD_CALLSTACK ? ZU_DEBUGNOTE_CALLSTACK
                  : r.command == ZU_DEBUGCMD_WATCH   ? ZU_DEBUGNOTE_WATCH
                                                     : ZU_DEBUGNOTE_ACTIVE,
                  a.code) << what;
        EXPECT_EQ(r.noteArgument, a.argument) << what;
        if (r.noteText) {
            EXPECT_EQ(r.noteText, a.text) << what;
        }
        if (r.scriptName) {
            EXPECT_EQ(r.scriptName, a.commandText) << what;
            EXPECT_EQ(r.line, a.line) << what;
        }
    }
}

TEST(ScriptDebugLink, AWatchInAnOuterLevelOfARecursionReadsThatLevelsLocals)
{
    const char source[] =
        "function r(n) {\n"
        "    var m = n * 10;\n"
        "    if (n > 0) r(n - 1);\n"
        "    return m;\n"
        "}\n"
        "r(1);\n";
    const std::vector<DebugRequest> requests = {
        {ZU_DEBUGCMD_WATCH, -1, "m", -1, "0", nullptr, nullptr},  // the inner level stops first
        {ZU_DEBUGCMD_ACTIVE, 1, nullptr, 1, nullptr, nullptr, nullptr},
        {ZU_DEBUGCMD_WATCH, -1, "m + n", -1, "11", nullptr, nullptr},
        {ZU_DEBUGCMD_CALLSTACK, 1, nullptr, 1, "r(n=1)", "test", "3"},
    };
    const DebuggedRun run = RunUnderDebugger(source, 4, requests);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("10", run.result);  // the outer level's locals are its own again
    ASSERT_EQ(requests.size(), run.answers.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].noteArgument, run.answers[i].argument) << i;
        if (requests[i].noteText) {
            EXPECT_EQ(requests[i].noteText, run.answers[i].text) << i;
        }
    }
}

TEST(ScriptDebugLink, AWatchNeedsAnInstalledContextAndLeavesTheLastErrorAlone)
{
    Zu_ScriptModule* module = new Zu_ScriptModule();
    module->AddRef();
    Zu_Variant result;
    EXPECT_EQ(-1, module->ExecuteGetWatchScript(result));
    Zu_ScriptDebugContext empty;  // installed, but no activation to watch in
    Zu_ScriptDebugContext::SetDebugContext(&empty);
    // A recognisable error is set beforehand, so that a failed watch that cleared or replaced it
    // would show in the two checks below.
    ZuSetLastManagedError(ZU_E_NOTAVAILABLE, Zu_Variant(int32_t(7)));
    EXPECT_EQ(-1, module->ExecuteGetWatchScript(result));
    EXPECT_EQ(ZU_E_NOTAVAILABLE, ZuLastManagedError());
    EXPECT_EQ(7, ZuLastManagedErrorValue().ToInt32());
    // Context and last error outlast this test's locals, so both are put back before empty goes
    // out of scope and other tests run.
    Zu_ScriptDebugContext::SetDebugContext(nullptr);
    ZuSetLastManagedError(0, Zu_Variant::_ZuNullVariant);
    module->Release();
}

namespace {

// A context that counts what the interpreter tells it, behind a real lock.
class CountingContext : public Zu_ScriptDebugContext {
public:
    void Lock() override { m_lock.lock(); }
    void Unlock() override { m_lock.unlock(); }
    // The counters are plain integers and the stack is shared, so with scripts on two threads the
    // totals come out right only if these notifications arrive with the lock held.
    int32_t DebugGo() override
    {
        ++lines;
        // Depth is sampled only when a line is reported, so an activation counts once it has
        // reached a line.
        deepest = std::max(deepest, GetCallStackCount());
        return 0;
    }
    int32_t DebugStepInto() override
    {
        ++enters;
        return 0;
    }
    int32_t DebugStepOut() override
    {
        ++leaves;
        return 0;
    }

    int32_t lines = 0, enters = 0, leaves = 0, deepest = 0;

private:
    // Recursive, so that a thread which already holds the lock can take it again without blocking
    // itself.
    std::recursive_mutex m_lock;
};

}  // namespace

// Scripts on two threads share the one call stack; each activation takes out its own entry,
// whichever thread pushed last.
TEST(ScriptDebugLink, ThreadsShareTheCallStackAndEachRemovesItsOwnEntries)
{
    CountingContext debug;
    Zu_ScriptDebugContext::SetDebugContext(&debug);
    const char source[] =
        "function down(n) {\n"
        "    if (n == 0) return 0;\n"
        "    return down(n - 1) + 1;\n"
        "}\n"
        "var total = 0;\n"
        "for (var i = 0; i < 20; i++) total += down(6);\n"
        "total;\n";
    std::string results[2];
    int32_t statuses[2] = {-1, -1};
    // The hosts are made here: the built-ins' set-up reads the process's time zone.
    ScriptHost hosts[2] = {ScriptHost(Hooks::Recording), ScriptHost(Hooks::Recording)};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t) {
        // t is captured by value because the loop goes on changing it. Each thread uses only its
        // own host, status and result, so these need no lock; they are read after the joins.
        threads[t] = std::thread([&, t] {
            Zu_Variant result;
            statuses[t] = hosts[t].Run(source, result);
            results[t] = TextOf(result);
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Taken out only after both threads have ended, as a running script would otherwise lose its
    // context between pushing and removing an entry.
    Zu_ScriptDebugContext::SetDebugContext(nullptr);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(0, statuses[t]) << t;
        EXPECT_EQ("120", results[t]) << t;
    }
    EXPECT_EQ(0, debug.GetCallStackCount());
    // down(6) makes seven calls, for n from 6 to 0, and each of the two scripts does this 20
    // times: 280 enters. Each down(6) returns 6, hence the result 20 * 6 = 120.
    EXPECT_EQ(2 * 20 * 7, debug.enters);
    EXPECT_EQ(debug.enters, debug.leaves);
    EXPECT_GE(debug.deepest, 8);  // a module and seven calls of one thread at least
}

// A function that has already run without a debugger (so its later calls start the short way)
// is followed again once a debugger is installed, and stops being followed when it goes.
TEST(ScriptDebugLink, ADebuggerInstalledLaterSeesCallsOfBodiesThatRanBefore)
{
    ScriptHost host(Hooks::Recording);
    Zu_Variant result;
    // This run takes place with no context installed and gets the body of down past its first
    // execution, which the later calls depend on.
    ASSERT_EQ(0, host.Run("function down(n) { if (n == 0) return 0; return down(n - 1) + 1; }"
                          " var total = 0; for (var i = 0; i < 5; i++) total += down(6); total",
                          result));
    EXPECT_EQ("30", TextOf(result));
    const Zu_Variable* down = host.ctx.FindVariableEntry(Zu_XString("down"));
    ASSERT_NE(nullptr, down);
    Zu_JFunctionObject* function = Zu_JFunctionObject::AsJFunctionObject(down->m_value.ToObject());
    ASSERT_NE(nullptr, function);
    const Zu_Variant argument(int32_t(3));
    CountingContext debug;
    Zu_ScriptDebugContext::SetDebugContext(&debug);
    // Calls the function directly, without a module run around it, so only down itself is
    // followed: n from 3 to 0 gives four enters and the result 3.
    EXPECT_EQ(0, function->CallMethod(&host.ctx, nullptr, nullptr, &argument, 1, result));
    Zu_ScriptDebugContext::SetDebugContext(nullptr);
    EXPECT_EQ("3", TextOf(result));
    EXPECT_EQ(4, debug.enters);
    EXPECT_EQ(debug.enters, debug.leaves);
    EXPECT_GT(debug.lines, 0);
    EXPECT_EQ(0, debug.GetCallStackCount());
    // Kept for comparison with the count after the next call, which runs with the context taken
    // out and must add neither lines nor enters.
    const int32_t lines = debug.lines;
    EXPECT_EQ(0, function->CallMethod(&host.ctx, nullptr, nullptr, &argument, 1, result));
    EXPECT_EQ(4, debug.enters);
    EXPECT_EQ(lines, debug.lines);
}
