// Zu_ErrorAgent: the error-message catalogue. Status codes become message texts read from an XML
// catalogue ("ErrorDefine": categories with code ranges, error and warning texts) and from
// redefinitions ("ErrorReDefine"); messages are filled with typed parameter values.
#pragma once

#include <cstdint>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_Object.h"
#include "object/Zu_TypeIdentity.h"
#include "object/Zu_ObjectArray.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_Platform.h"
#include "value/Zu_Variant.h"

class Zu_XmlNode;
class Zu_VariantArray;
struct _xmlNode;

// One category: its name, a filter that silences it, and its code ranges. A code of 0 or below
// belongs when errorend <= code <= errorstart, a positive one when warningstart <= code <=
// warningend (signed comparisons; the error range runs from its start down).
class ZU_API Zu_ErrorCategory : public Zu_Object {
public:
    Zu_ErrorCategory() noexcept = default;

    ZU_DECLARE_TYPE_IDENTITY()  // "ErrorCategory"

    // The "id" attribute, or "".
    const char* GetName() const override;
    // Reads "id", "errorstart", "errorend", "warningstart" and "warningend" (numbers in decimal
    // or with "0x", saturating at the 32-bit bounds; a missing one reads as 0). 1.
    int BuildCategoryInfo(Zu_XmlNode* node);
    // 1 when code lies in the range of its kind.
    int Contains(int32_t code) const;

    int GetFilter() const { return m_filter; }
    void SetFilter(int filter) { m_filter = filter; }
    int32_t GetErrorStart() const { return m_errorStart; }
    int32_t GetErrorEnd() const { return m_errorEnd; }
    int32_t GetWarningStart() const { return m_warningStart; }
    int32_t GetWarningEnd() const { return m_warningEnd; }

private:
    Zu_XString m_id;
    int m_filter = 0;
    int32_t m_errorStart = 0;
    int32_t m_errorEnd = 0;
    int32_t m_warningStart = 0;
    int32_t m_warningEnd = 0;
};

// One message: its key ("0x" and eight lower-case hex digits) and text.
class ZU_API Zu_ErrMsg : public Zu_Object {
public:
    Zu_ErrMsg() noexcept = default;
    Zu_ErrMsg(const Zu_XString& key, const Zu_XString& text) : m_key(key), m_text(text) {}

    ZU_DECLARE_TYPE_IDENTITY()  // "ErrMsg"

    const Zu_XString& GetKey() const { return m_key; }
    const Zu_XString& GetText() const { return m_text; }

private:
    Zu_XString m_key;
    Zu_XString m_text;
};

// The agent's two name-keyed lists (names byte-exact; a name already present is not added again).
class ZU_API Zu_ErrorCategoryArrayObject : public Zu_ObjectHashArrayObject {
public:
    ZU_DECLARE_TYPE_IDENTITY()  // "ErrorCategoryArray"
};

class ZU_API Zu_ErrMsgArrayObject : public Zu_ObjectHashArrayObject {
public:
    ZU_DECLARE_TYPE_IDENTITY()  // "ErrMsgArray"
};

// Used by one thread at a time. Results are 1 or 0 (null) unless said otherwise; nothing fails
// louder than that. Texts found in the catalogue are kept on first use, and a kept or redefined
// text of a key is never replaced: redefinitions must come before the first lookup of their codes.
class ZU_API Zu_ErrorAgent {
public:
    ZU_POOL_NEW_DELETE

    Zu_ErrorAgent() noexcept {}
    ~Zu_ErrorAgent() { Clear(); }
    Zu_ErrorAgent(const Zu_ErrorAgent&) = delete;
    Zu_ErrorAgent& operator=(const Zu_ErrorAgent&) = delete;

    // Loads the catalogue from xml (a new document replacing the last one; categories and kept
    // texts stay). 1 for a document whose root is "ErrorDefine" (letter case ignored): the
    // "Category" entries of "Info" before "Data" are read and "Data" is remembered.
    int Init(const Zu_XString& path, const Zu_Buffer& xml);
    // Reads a redefinition file and loads the group of that id from it (LoadRedefinedErrors).
    // 0 for an empty path, a file that cannot be read or is empty, or a parse failure.
    int InitRedefineErrors(const Zu_XString& path, const Zu_XString& group);
    // Only while a catalogue is loaded, from a root "ErrorReDefine": the entries "Error" and
    // "Warning" of the first child whose "id" equals group (case ignored; an empty group matches
    // a child without id) are added to the texts. 1 when that group was read.
    int LoadRedefinedErrors(const Zu_XString& group, Zu_XmlNode* root);
    // From a document shaped like a catalogue: the "Errors" and "Warnings" of the first element
    // of "Data" (of the element whose "id" equals group when group is not empty) are added to
    // the texts. 1 after a successful parse, also when nothing was found.
    int LoadRedefinedErrors(const Zu_XString& path, const Zu_XString& group, const Zu_Buffer& xml);

    // The message of code under the first category of the catalogue.
    int GetMsg(int32_t code, Zu_XString& out);
    // The message of code: 0 when not loaded, for code 0, for a code silenced by its category's
    // filter, or when the catalogue has no text for it.
    int GetMsg(const Zu_XString& category, int32_t code, Zu_XString& out);
    // The message filled with the values (ZuFormatMessage); a message that comes out empty gives
    // "[FILE][line:LINE] ErrorMsg is not found".
    int GetMsg(const Zu_XString& category, int32_t code, const char* file, int line,
               const Zu_Variant* args, int count, Zu_XString& out);
    // The same; the not-found text is "[FILE][line:LINE][thread:THREAD ErrorMsg is not found".
    int GetMsg(const Zu_XString& category, int32_t code, int thread, const char* file, int line,
               const Zu_Variant* args, int count, Zu_XString& out);
    int GetMsg(const Zu_XString& category, int32_t code, const char* file, int line,
               const Zu_VariantArray& params, Zu_XString& out);

    int GetCategoryCount() const;
    // By position, or by id (byte-exact); null when absent.
    const Zu_ErrorCategory* GetCategory(int index) const;
    const Zu_ErrorCategory* GetCategory(const Zu_XString& id) const;
    int GetFilter(int index, Zu_XString& id, int& filter) const;
    int SetFilter(int index, int filter);
    int GetFilter(const Zu_XString& id, int& filter) const;
    int SetFilter(const Zu_XString& id, int filter);
    // The filter of the first category (in the order read) whose range holds code; 0 when none.
    int IsFilteredCode(int32_t code) const;
    const Zu_XString& GetFilePath() const { return m_path; }
    // Forgets categories, texts, the catalogue and the path.
    void Clear();

private:
    Zu_ErrorCategoryArrayObject* Categories() const;
    // The list a code's text belongs to (warnings for positive codes), made when make is set.
    Zu_ErrMsgArrayObject* TextList(int32_t code, bool make);
    // Adds every entry of node (named entryName, or any name when null) as a text of kind.
    void AddEntries(_xmlNode* node, const char* entryName, int32_t kind);
    int FormatMsg(const Zu_XString& category, int32_t code, const char* file, int line,
                  const int* thread, const Zu_Variant* args, int count, Zu_XString& out);

    Zu_ObjectPtr m_categories;  // Zu_ErrorCategoryArrayObject
    Zu_ObjectPtr m_errors;      // Zu_ErrMsgArrayObject
    Zu_ObjectPtr m_warnings;    // Zu_ErrMsgArrayObject
    Zu_ObjectPtr m_catalogue;   // Zu_XmlDoc
    _xmlNode* m_dataNode = nullptr;  // inside the catalogue, not owned
    Zu_XString m_path;
    int m_loaded = 0;
};

// The message key of a code: "0x" and eight lower-case hex digits; empty for 0.
ZU_API Zu_XString ZuErrorMsgKey(int32_t code);
