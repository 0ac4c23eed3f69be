// Zu_SAXIterator: a forgiving tokenizer of XML-like text that reports tags, text, comments and
// CDATA sections to a handler; it checks only the nesting of element names.
#pragma once

#include <cstdint>

#include "foundation/Zu_XStrArrayBase.h"
#include "foundation/Zu_XString.h"
#include "platform/Zu_Platform.h"

// Implemented by the host. Pointers point into the parsed text (or the collected raw text) and
// are valid during the call only; lengths are in bytes. A null pointer and 0 stand for no bytes.
class ZU_API Zu_SAXCtxHandler {
public:
    virtual ~Zu_SAXCtxHandler() {}
    // -1 stops Parse.
    virtual int OnEmptyElement(Zu_XString& name, const char* attributes, int length) = 0;
    // 1: the content is collected as raw text and handed over whole before the end tag;
    // 2: the content is skipped; -1 stops Parse; anything else reports the content.
    virtual int OnStartElement(Zu_XString& name, const char* attributes, int length) = 0;
    // -1 stops Parse; setting *stop ends the parse after this end tag.
    virtual int OnEndElement(Zu_XString& name, int* stop) = 0;
    virtual void OnWhitespace(const char* bytes, int length) = 0;
    virtual void OnText(const char* bytes, int length) = 0;
    virtual void OnCData(const char* bytes, int length) = 0;
    virtual void OnComment(const char* bytes, int length) = 0;
};

// The state (open elements, mode, collected raw text) lasts from one call to the next, so a
// text that arrives in pieces is parsed by one object. Every scan stays within the length given
// and stops at a zero byte. One thread at a time.
class ZU_API Zu_SAXIterator {
public:
    ZU_POOL_NEW_DELETE

    // Markup kinds.
    enum {
        kProcessing = 0x10,
        kCData = 0x12,
        kDoctype = 0x20,
        kDeclaration = 0x21,
        kStartTag = 0x30,
        kEmptyTag = 0x31,
        kComment = 0x99,
    };

    explicit Zu_SAXIterator(Zu_SAXCtxHandler* handler);
    virtual ~Zu_SAXIterator() {}
    Zu_SAXIterator(const Zu_SAXIterator&) = delete;
    Zu_SAXIterator& operator=(const Zu_SAXIterator&) = delete;

    // 0 for a null text or a length below 1, -1 without a handler, -1 for an end tag with no
    // open element or another name than the innermost one, 0 when a handler returned -1; else
    // the offset where the text not yet consumed begins (past the leading whitespace of the
    // trailing text), or the offset past an end tag whose handler asked to stop.
    virtual int Parse(const char* text, int length);
    // As Parse, for a text that arrives in pieces: incomplete becomes 1 when the text ends inside
    // a tag; the caller keeps the text from the returned offset, appends more and calls again.
    // Handler results do not stop it (the stop flag of OnEndElement does).
    int Parse2(const char* text, int length, int& incomplete);

    int GetDepth() const { return m_nDepth; }
    int GetMode() const { return m_nMode; }

protected:
    // Length of the tag name at `at` (after '<' or "</"), counting a leading '?' or '!'; 3 for
    // "!--", 8 for "![CDATA["; 0 when this is no tag.
    int GetTagName(const char* at, int length);
    // Offset from `at` (the byte after the name) of the end of markup of the given kind, or -1;
    // endLength gets the bytes from `at` to just past the markup. kind becomes kEmptyTag when the
    // markup ends in "/>".
    int FindBeginTagPos(const char* name, const char* at, int length, int& kind, int& endLength);
    // Offset of the first '>' within length, or -1.
    int CheckClosedTag(const char* at, int length);

private:
    int Run(const char* text, int length, bool resumable, int& incomplete);
    // Text in front of markup, by the mode.
    void DeliverPending(const char* bytes, int length);
    // Text in normal mode: leading whitespace, the text, trailing whitespace.
    void DeliverText(const char* bytes, int length);

    Zu_SAXCtxHandler* m_pHandler;
    int m_nDepth;
    Zu_XStrArrayBase m_stack;  // open element names, innermost last
    int m_nMode;               // 0 normal, 1 raw text, 2 skip; what the start handler last returned
    int m_nModeDepth;
    Zu_XString m_raw;
};
