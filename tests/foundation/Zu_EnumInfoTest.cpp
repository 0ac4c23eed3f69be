// Tests of the name tables: case-insensitive names to integers, and names to unit values.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Zu_EnumInfo.h"

namespace {

TEST(EnumInfo, EmptyTableAnswersDefaults)
{
    // With a count of 0 the arguments that follow are ignored, so "a" is unknown and the caller's
    // default of -1 comes back.
    Zu_EnumInfo none(0, "a", 1, 0);
    EXPECT_EQ(-1, none.ConvToValue("a", -1));
    // Comparing addresses requires a miss to return the shared null string itself; an equal empty
    // string at another address would fail.
    EXPECT_EQ(&Zu_XString::_ZuNullString, &none.ConvToName(1));
    // One name is empty and the other null, so neither entry can be found by name, and value 2 has
    // no name to report.
    Zu_EnumInfo onlyEmpty(2, "", 1, 0, static_cast<const char*>(nullptr), 2, 0);
    EXPECT_EQ(-1, onlyEmpty.ConvToValue("", -1));
    EXPECT_EQ(&Zu_XString::_ZuNullString, &onlyEmpty.ConvToName(2));
}

TEST(EnumInfo, NamesIgnoreCaseAndFirstEntryWins)
{
    Zu_EnumInfo table(6, "ko_KR", 1042, 0, "KO_kr", 7, 0, "nb_NO", 1044, 0, "nn_NO", 1044, 0,
                      "", 5, 0, "x", -3, 9);
    EXPECT_EQ(1042, table.ConvToValue("ko_KR", -1));
    EXPECT_EQ(1042, table.ConvToValue("KO_KR", -1));  // the later "KO_kr" was skipped
    // The trailing blank counts as part of the name, so this is a miss.
    EXPECT_EQ(-1, table.ConvToValue("ko_KR ", -1));
    EXPECT_EQ(-3, table.ConvToValue("X", 0));
    EXPECT_EQ(0, table.ConvToValue("", 0));
    EXPECT_EQ(0, table.ConvToValue(nullptr, 0));
    EXPECT_STREQ("nb_NO", table.ConvToName(1044));    // two names, one value: the first
    EXPECT_STREQ("ko_KR", table.ConvToName(1042));
    // Value 7 came only with the skipped "KO_kr", so rejecting a duplicate name also keeps its
    // value out of the reverse lookup.
    EXPECT_EQ(&Zu_XString::_ZuNullString, &table.ConvToName(7));
    // Value 5 belongs to the empty name, which is not entered in either direction.
    EXPECT_EQ(&Zu_XString::_ZuNullString, &table.ConvToName(5));
}

TEST(EnumInfo, ManyNamesStayReachable)
{
    // Enough entries to grow the buckets several times.
    Zu_EnumInfo table(30, "n0", 0, 0, "n1", 1, 0, "n2", 2, 0, "n3", 3, 0, "n4", 4, 0, "n5", 5, 0,
                      "n6", 6, 0, "n7", 7, 0, "n8", 8, 0, "n9", 9, 0, "n10", 10, 0, "n11", 11, 0,
                      "n12", 12, 0, "n13", 13, 0, "n14", 14, 0, "n15", 15, 0, "n16", 16, 0,
                      "n17", 17, 0, "n18", 18, 0, "n19", 19, 0, "n20", 20, 0, "n21", 21, 0,
                      "n22", 22, 0, "n23", 23, 0, "n24", 24, 0, "n25", 25, 0, "n26", 26, 0,
                      "n27", 27, 0, "n28", 28, 0, "n29", 29, 0);
    for (int i = 0; i < 30; ++i) {
        // The lookup uses a capital "N" while the name returned must keep the lower-case spelling
        // it was listed with.
        std::string name = "N" + std::to_string(i);
        EXPECT_EQ(i, table.ConvToValue(name.c_str(), -1)) << name;
        EXPECT_EQ("n" + std::to_string(i), std::string(table.ConvToName(i)));
    }
}

TEST(UnitInfo, KindsAndCase)
{
    Zu_UnitInfo none(0);
    EXPECT_FLOAT_EQ(2.5f, none.ConvToValue("cm", 0, 2.5f));

    Zu_UnitInfo units(3, "cm", 1.0, 0.5, 0.25, 7, "CM", 10.0, 20.0, 30.0, 8, "cm", 9.0, 9.0, 9.0, 9);
    EXPECT_FLOAT_EQ(1.0f, units.ConvToValue("cm", 0, -1.0f));
    EXPECT_FLOAT_EQ(0.5f, units.ConvToValue("cm", 1, -1.0f));   // first "cm" kept
    EXPECT_FLOAT_EQ(0.25f, units.ConvToValue("cm", 2, -1.0f));
    // Kinds 0 to 3 are accepted although an entry supplies only three values, so kind 3 gives 0
    // and not the default. Kinds -1 and 4 are out of range and give the default.
    EXPECT_FLOAT_EQ(0.0f, units.ConvToValue("cm", 3, -1.0f));   // fourth value is always 0
    EXPECT_FLOAT_EQ(20.0f, units.ConvToValue("CM", 1, -1.0f));  // names keep their case
    EXPECT_FLOAT_EQ(-1.0f, units.ConvToValue("Cm", 0, -1.0f));
    EXPECT_FLOAT_EQ(-1.0f, units.ConvToValue("cm", -1, -1.0f));
    EXPECT_FLOAT_EQ(-1.0f, units.ConvToValue("cm", 4, -1.0f));
    EXPECT_FLOAT_EQ(-1.0f, units.ConvToValue(nullptr, 0, -1.0f));
}

}  // namespace
