#pragma once
// Property lists that once stopped or stalled their readers, for the tests of every
// reader: the small ones are files under tests/support/fixtures, the large ones are made.
#include <QByteArray>

namespace testsupport::plists {

// Binary: a dictionary whose only key is the text U+0000 "a".
QByteArray keyHoldingNul();
// Binary: a dictionary whose key "Other" + byte 0xD4 is typed ASCII.
QByteArray asciiKeyBeyondAscii();
// XML: a dictionary whose string under "name" holds a NUL byte.
QByteArray stringHoldingNul();
// Binary: a dictionary holding forty arrays, each holding the next one twice; parsed
// as a tree it would hold 2^40 values.
QByteArray repeatedArrays();
// XML: `depth` arrays nested in a dictionary, behind a comment that holds as many
// closing array tags.
QByteArray nestingBehindClosingTagsInAComment(int depth);
// A dictionary holding `depth` nested arrays, in either format.
QByteArray deeplyNestedXml(int depth);
QByteArray deeplyNestedBinary(int depth);

}
