// Zu_XmlErrorContextTest: the parse-error table, the router that InitParser installs and the
// error information it fires, on one thread and on many (this suite also runs under
// ThreadSanitizer).
#include "dom/Zu_XmlErrorContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <libxml/xmlerror.h>

#include "foundation/Zu_XString.h"
#include "object/Zu_EventInfo.h"
#include "object/Zu_EventObject.h"
#include "object/Zu_XmlDoc.h"
#include "object/Zu_XmlTestUtil.h"

namespace {

struct FiredError {
    const Zu_Object* sender;
    std::string eventId;
    std::string level;
    std::string message;
    int32_t line;
    int32_t column;
    bool isErrorInfo;
};

// An event whose own native handler records what the router fired through it. The details are
// kept only by the tests that fire on one thread at a time.
class Recorder : public Zu_EventObject {
public:
    explicit Recorder(bool* destroyed = nullptr) : m_destroyed(destroyed)
    {
        SetName("onParseException");
        AddHandler(this, static_cast<ZuEventMemberFunc>(&Recorder::OnParseException));
    }
    ~Recorder() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    int32_t OnParseException(const Zu_Object* sender, Zu_Object* info)
    {
        if (!removeWhileFiring.IsEmpty())
            Zu_XmlErrorContext::RemoveErrorEvent(removeWhileFiring);
        fired.fetch_add(1);
        if (std::this_thread::get_id() != owner)
            foreign.fetch_add(1);
        if (keepDetails) {
            auto* error = static_cast<Zu_XmlErrorEventInfo*>(info);
            errors.push_back({sender, Str(error->GetEventId()), Str(error->GetLevel()),
                              Str(error->GetMessage()), error->GetLine(), error->GetColumn(),
                              info->IsInstanceOf("XmlErrorEventInfo") == 1 &&
                                  info->IsInstanceOf(Zu_EventInfo::_TypeCode()) == 1});
        }
        return 1;
    }

    std::vector<FiredError> errors;
    std::atomic<int> fired{0};
    std::atomic<int> foreign{0};  // fired on another thread than the one that made the recorder
    std::thread::id owner = std::this_thread::get_id();
    bool keepDetails = true;
    Zu_XString removeWhileFiring;  // a key the handler removes, dropping the table's reference

private:
    bool* m_destroyed;
};

// Makes a heap object held by the caller's one reference.
template <class T, class... Args>
T* Made(Args&&... args)
{
    T* object = new T(std::forward<Args>(args)...);
    object->AddRef();
    return object;
}

class XmlErrorRouter : public ::testing::Test {
protected:
    void TearDown() override
    {
        Zu_XmlErrorContext::ClearErrorEvents();
        m_event->Release();
        m_sender->Release();
    }

    Zu_XmlDoc* m_sender = Made<Zu_XmlDoc>();
    Recorder* m_event = Made<Recorder>();
};

TEST_F(XmlErrorRouter, FiresForTheParseOfARegisteredKey)
{
    const Zu_XString key = Zu_XmlErrorContext::NewParseKey();
    ASSERT_EQ(0, Zu_XmlErrorContext::AddErrorEvent(key, m_sender, m_event));
    Zu_XmlDoc doc;
    EXPECT_EQ(0, doc.LoadXML("<a>\n  <b></a>", -1, key));
    ASSERT_FALSE(m_event->errors.empty());
    const FiredError& first = m_event->errors.front();
    EXPECT_EQ(m_sender, first.sender);
    EXPECT_EQ("onParseException", first.eventId);  // the event's name, set as it fires
    EXPECT_TRUE(first.isErrorInfo);
    EXPECT_TRUE(first.level == "error" || first.level == "fatal") << first.level;
    EXPECT_FALSE(first.message.empty());
    EXPECT_EQ(2, first.line);
    EXPECT_GT(first.column, 0);

    // A well-formed parse fires nothing; nor does a parse under a key of its own.
    m_event->errors.clear();
    EXPECT_EQ(1, doc.LoadXML("<a/>", -1, key));
    EXPECT_EQ(0, doc.LoadXML("<a>", -1));
    EXPECT_TRUE(m_event->errors.empty());
}

TEST_F(XmlErrorRouter, IgnoresUnknownKeysAndIncompleteEntries)
{
    ASSERT_EQ(0, Zu_XmlErrorContext::AddErrorEvent(Zu_XString("DOMPARSER_1_1"), m_sender, m_event));
    Zu_XmlDoc doc;
    EXPECT_EQ(0, doc.LoadXML("<a>", -1, Zu_XString("DOMPARSER_1_2")));
    EXPECT_TRUE(m_event->errors.empty());

    // An entry without a sender routes nothing.
    const Zu_XString key("DOMPARSER_1_3");
    ASSERT_EQ(1, Zu_XmlErrorContext::AddErrorEvent(key, nullptr, m_event));
    EXPECT_EQ(0, doc.LoadXML("<a>", -1, key));
    EXPECT_TRUE(m_event->errors.empty());

    // Nor does a record that names no file, or no record.
    Zu_XmlErrorContext::RemoveErrorEvent(key);
    ASSERT_EQ(1, Zu_XmlErrorContext::AddErrorEvent(key, m_sender, m_event));
    xmlError record = {};
    record.level = XML_ERR_ERROR;
    Zu_XmlErrorContext::XmlStructuredErrorFunc(nullptr, &record);
    Zu_XmlErrorContext::XmlStructuredErrorFunc(nullptr, nullptr);
    EXPECT_TRUE(m_event->errors.empty());
    record.file = const_cast<char*>("DOMPARSER_1_3");
    record.line = 7;
    record.int2 = 3;
    Zu_XmlErrorContext::XmlStructuredErrorFunc(nullptr, &record);
    ASSERT_EQ(1u, m_event->errors.size());
    EXPECT_EQ("error", m_event->errors[0].level);
    EXPECT_EQ("", m_event->errors[0].message);
    EXPECT_EQ(7, m_event->errors[0].line);
    EXPECT_EQ(3, m_event->errors[0].column);
}

TEST_F(XmlErrorRouter, KeysNameTheThreadAndNeverRepeat)
{
    const std::string a = Str(Zu_XmlErrorContext::NewParseKey());
    const std::string b = Str(Zu_XmlErrorContext::NewParseKey());
    std::string other;
    std::thread([&other] { other = Str(Zu_XmlErrorContext::NewParseKey()); }).join();
    for (const std::string* key : std::vector<const std::string*>{&a, &b, &other}) {
        ASSERT_EQ(0u, key->rfind("DOMPARSER_", 0)) << *key;
        const size_t cut = key->find('_', 10);
        ASSERT_NE(std::string::npos, cut) << *key;
        EXPECT_GT(cut, 10u) << *key;
        EXPECT_LT(cut + 1, key->size()) << *key;
    }
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(0, a.find('_', 10)), b.substr(0, b.find('_', 10)));  // one thread
    EXPECT_NE(a.substr(0, a.find('_', 10)), other.substr(0, other.find('_', 10)));
}

// Two receivers, each with its own key, on two threads: neither is refused and each sees the
// messages of its own parse only.
TEST_F(XmlErrorRouter, EachReceiverSeesItsOwnParse)
{
    struct Side {
        Recorder* event = nullptr;
        int registered = -1;
        int loaded = -1;
    } sides[2];
    auto parse = [](Side& side, const char* text) {
        side.event = Made<Recorder>();
        const Zu_XString key = Zu_XmlErrorContext::NewParseKey();
        side.registered = Zu_XmlErrorContext::AddErrorEvent(key, side.event, side.event);
        Zu_XmlDoc doc;
        side.loaded = doc.LoadXML(text, -1, key);
        Zu_XmlErrorContext::RemoveErrorEvent(key);
    };
    std::thread first([&] { parse(sides[0], "<a>\n<b>"); });
    first.join();
    std::thread second([&] { parse(sides[1], "\n\n<c></d>"); });
    second.join();
    for (Side& side : sides) {
        EXPECT_GE(side.registered, 0);
        EXPECT_EQ(0, side.loaded);
        ASSERT_FALSE(side.event->errors.empty());
        EXPECT_EQ(0, side.event->foreign.load());
        for (const FiredError& e : side.event->errors)
            EXPECT_EQ(side.event, e.sender);
    }
    EXPECT_EQ(2, sides[0].event->errors.front().line);
    EXPECT_EQ(3, sides[1].event->errors.front().line);
    EXPECT_EQ(0, Zu_XmlErrorContext::GetErrorEventCount());
    for (Side& side : sides)
        side.event->Release();
}

TEST_F(XmlErrorRouter, TableHoldsWhatItNames)
{
    const Zu_XString key("k1");
    EXPECT_EQ(-1, Zu_XmlErrorContext::AddErrorEvent(Zu_XString(""), m_sender, m_event));
    EXPECT_EQ(-1, Zu_XmlErrorContext::AddErrorEvent(key, m_sender, nullptr));
    EXPECT_EQ(0, Zu_XmlErrorContext::AddErrorEvent(key, m_sender, m_event));
    EXPECT_EQ(-1, Zu_XmlErrorContext::AddErrorEvent(key, nullptr, m_event));
    EXPECT_EQ(1, Zu_XmlErrorContext::AddErrorEvent(Zu_XString("K1"), nullptr, m_event));  // case counts
    EXPECT_EQ(2, m_sender->GetRefCount());
    EXPECT_EQ(3, m_event->GetRefCount());
    {
        Zu_XmlErrorEntry found;
        ASSERT_EQ(1, Zu_XmlErrorContext::FindErrorEvent(key, found));
        EXPECT_EQ("k1", Str(found.m_name));
        EXPECT_EQ(m_sender, found.m_sender.GetPtr());
        EXPECT_EQ(m_event, found.m_event.GetPtr());
        EXPECT_EQ(3, m_sender->GetRefCount());  // the copy holds its own
        EXPECT_EQ(0, Zu_XmlErrorContext::FindErrorEvent(Zu_XString("k2"), found));
        EXPECT_TRUE(found.m_name.IsEmpty());
        EXPECT_TRUE(found.m_sender.IsNull());
    }
    EXPECT_EQ(2, m_sender->GetRefCount());

    for (int i = 0; i < 40; ++i)
        Zu_XmlErrorContext::AddErrorEvent(Zu_XString("DOMPARSER_1_") + Zu_XString(std::to_string(i).c_str()),
                                          m_sender, m_event);
    EXPECT_EQ(42, Zu_XmlErrorContext::GetErrorEventCount());
    EXPECT_EQ(1, Zu_XmlErrorContext::RemoveErrorEvent(key));
    EXPECT_EQ(0, Zu_XmlErrorContext::RemoveErrorEvent(key));
    Zu_XmlErrorEntry found;
    EXPECT_EQ(1, Zu_XmlErrorContext::FindErrorEvent(Zu_XString("DOMPARSER_1_39"), found));
    found = Zu_XmlErrorEntry();

    // Cleared, the table lets go of everything and is usable again.
    Zu_XmlErrorContext::ClearErrorEvents();
    EXPECT_EQ(0, Zu_XmlErrorContext::GetErrorEventCount());
    EXPECT_EQ(1, m_sender->GetRefCount());
    EXPECT_EQ(1, m_event->GetRefCount());
    EXPECT_EQ(0, Zu_XmlErrorContext::FindErrorEvent(Zu_XString("DOMPARSER_1_39"), found));
    EXPECT_EQ(0, Zu_XmlErrorContext::AddErrorEvent(key, m_sender, m_event));
}

// The table's reference keeps an entry's objects alive after their owner lets go, and the
// router's own keeps an event alive while it fires, even when its handler removes the entry
// that held the last other reference.
TEST_F(XmlErrorRouter, EventOutlivesItsEntryWhileFiring)
{
    bool destroyed = false;
    Recorder* event = Made<Recorder>(&destroyed);
    const Zu_XString key = Zu_XmlErrorContext::NewParseKey();
    ASSERT_EQ(0, Zu_XmlErrorContext::AddErrorEvent(key, m_sender, event));
    event->removeWhileFiring = key;
    event->keepDetails = false;
    event->Release();  // the table's is the only reference now
    EXPECT_FALSE(destroyed);
    Zu_XmlDoc doc;
    EXPECT_EQ(0, doc.LoadXML("<a>", -1, key));
    EXPECT_TRUE(destroyed);  // released once its firing returned
    EXPECT_EQ(0, Zu_XmlErrorContext::GetErrorEventCount());
}

TEST(XmlErrorEventInfo, TypeAndFields)
{
    Zu_XmlErrorEventInfo* info = Made<Zu_XmlErrorEventInfo>();
    EXPECT_STREQ("XmlErrorEventInfo", info->GetTypeName());
    EXPECT_EQ(1, info->IsInstanceOf(Zu_XmlErrorEventInfo::_TypeCode()));
    EXPECT_EQ(1, info->IsInstanceOf(Zu_EventInfo::_TypeCode()));
    EXPECT_EQ(1, info->IsInstanceOf("Object"));
    info->Set(nullptr);
    EXPECT_TRUE(info->GetLevel().IsEmpty());
    const struct {
        int level;
        const char* text;
    } levels[] = {{XML_ERR_NONE, "none"}, {XML_ERR_WARNING, "warning"}, {XML_ERR_ERROR, "error"},
                  {XML_ERR_FATAL, "fatal"}};
    for (const auto& l : levels) {
        xmlError record = {};
        record.level = xmlErrorLevel(l.level);
        record.message = const_cast<char*>("m\n");
        record.line = 4;
        record.int2 = 5;
        info->Set(&record);
        EXPECT_EQ(l.text, Str(info->GetLevel()));
        EXPECT_EQ("m\n", Str(info->GetMessage()));
        EXPECT_EQ(4, info->GetLine());
        EXPECT_EQ(5, info->GetColumn());
    }
    info->Release();
}

// Eight threads at once: three parse bad XML under keys of their own and must see exactly their
// own messages; three parse under one shared key while two others keep registering and removing
// an event for that key, each registered event held by the table alone.
TEST(XmlErrorRouterThreads, EightThreadsAddRemoveAndParse)
{
    const Zu_XString shared("DOMPARSER_shared");
    constexpr int kParses = 1000;
    std::atomic<bool> parsing{true};
    std::atomic<int> ownFired[3] = {};
    std::atomic<int> ownForeign[3] = {};
    std::atomic<int> ownParses[3] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            Recorder* event = Made<Recorder>();
            event->keepDetails = false;
            Zu_XmlDoc* sender = Made<Zu_XmlDoc>();
            for (int i = 0; i < kParses; ++i) {
                const Zu_XString key = Zu_XmlErrorContext::NewParseKey();
                if (Zu_XmlErrorContext::AddErrorEvent(key, sender, event) < 0)
                    continue;
                Zu_XmlDoc doc;
                if (doc.LoadXML("<a><b></a>", -1, key) == 0)
                    ownParses[t].fetch_add(1);
                Zu_XmlErrorContext::RemoveErrorEvent(key);
            }
            ownFired[t] = event->fired.load();
            ownForeign[t] = event->foreign.load();
            sender->Release();
            event->Release();
        });
    }
    std::atomic<int> sharedParsers{3};
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kParses; ++i) {
                Zu_XmlDoc doc;
                doc.LoadXML("<a>\n<b>\n</a>", -1, shared);
            }
            if (sharedParsers.fetch_sub(1) == 1)
                parsing = false;
        });
    }
    std::atomic<int> registered{0};
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            Zu_XmlDoc* sender = Made<Zu_XmlDoc>();
            while (parsing.load()) {
                Recorder* event = Made<Recorder>();
                event->keepDetails = false;
                if (Zu_XmlErrorContext::AddErrorEvent(shared, sender, event) >= 0)
                    registered.fetch_add(1);
                event->Release();
                std::this_thread::yield();
                Zu_XmlErrorContext::RemoveErrorEvent(shared);
            }
            sender->Release();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    Zu_XmlErrorContext::ClearErrorEvents();

    EXPECT_GT(registered.load(), 0);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(kParses, ownParses[t].load());
        EXPECT_GE(ownFired[t].load(), kParses);  // at least one message per parse
        EXPECT_EQ(0, ownForeign[t].load());
    }
}

}  // namespace
