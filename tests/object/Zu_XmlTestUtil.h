// Zu_XmlTestUtil: what the XML test programs share: libxml2 prepared once for the whole
// program, as the library's load does, and texts as standard strings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/Zu_XString.h"
#include "object/Zu_XmlDoc.h"

class XmlParserEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Zu_XmlDoc::InitParser(); }
    void TearDown() override { Zu_XmlDoc::CleanupParser(); }
};
inline ::testing::Environment* const s_xmlEnvironment =
    ::testing::AddGlobalTestEnvironment(new XmlParserEnvironment);

inline std::string Str(const Zu_XString& s) { return std::string(s, size_t(s.GetLength())); }
inline std::string Str(const char* s) { return s ? s : "(null)"; }
