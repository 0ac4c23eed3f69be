// Zu_JTextUnits: UTF-16 unit positions over the UTF-8 texts of the String and RegExp members.
// Units follow the library's stepping rule (foundation/Zu_Utf8.h). Long texts keep a per-thread
// table of checkpoints, so loops over one text (charAt over every index, a global replace) stay
// linear instead of walking the text from its start at every step.
#pragma once

#include "foundation/Zu_XString.h"

// Units of the whole text (GetLengthW).
int ZuTextUnitCount(const Zu_XString& text);
// Byte offset of unit index: 0 for index 0, the byte length for index == unit count; -1 for a
// negative index or one past the end.
int ZuTextUnitToByte(const Zu_XString& text, int index);
// Units that begin in the first byteOffset bytes (ZuGetWCharCount over that prefix); 0 for an
// offset of 0 or below, the unit count for an offset at or past the end.
int ZuTextByteToUnit(const Zu_XString& text, int byteOffset);
// out := the bytes of units [start, start + count) (a negative count: to the end), cut to the
// text. start below 0 reads as 0. Sharing rule of Zu_XString::MidW. False, out empty, when the
// part cannot be made (out of memory).
bool ZuTextMidUnits(const Zu_XString& text, int start, int count, Zu_XString& out);
// Around an append to text's own block: this thread's table of text lets the block go first, so
// that the append may grow it in place, and takes the grown text back after, its checkpoints
// extended over the new bytes instead of made again. -1: no table holds text. The text must only
// grow in between.
int ZuTextUnitsLetGo(const Zu_XString& text);
void ZuTextUnitsTakeBack(int table, const Zu_XString& text);
