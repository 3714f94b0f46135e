/*
 * Pins down which Qt event types count as input, which of the two records an event fills, and
 * where the record's fields lie in memory.
 */
#include "QtEventClassifier.h"

#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

namespace {

TEST(QtEventClassifier, InputListIsExact)
{
    // Written as numbers rather than the enumerators of the switch, so a type added or dropped
    // there makes the loop below fail. The range runs past QEvent::User, which is 1000, and so
    // covers some custom types too.
    const int inputTypes[] = {2, 3, 4, 5, 6, 7, 31, 87, 92, 93, 127, 128, 129, 171, 172, 194, 195, 196, 198, 202};
    for (int type = 0; type < 1100; ++type) {
        const bool expected = std::find(std::begin(inputTypes), std::end(inputTypes), type) != std::end(inputTypes);
        EXPECT_EQ(isQtInputEventType(type), expected) << type;
    }
}

TEST(QtEventClassifier, FillsOneOfTheTwoRecords)
{
    QObject watched;
    struct Case
    {
        QEvent::Type type;
        bool input;
    };
    // TouchCancel and NativeGesture are near misses: they are related to input types but belong to
    // the other group.
    const Case cases[] = {{QEvent::MouseButtonPress, true}, {QEvent::Drop, false},          {QEvent::Resize, false},
                          {QEvent::TouchCancel, false},     {QEvent::NativeGesture, false}, {QEvent::KeyPress, true}};
    for (const Case& c : cases) {
        QEvent event(c.type);
        QtEventRecord inputRecord;
        inputRecord.type = EventType::Input;
        QtEventRecord otherRecord;
        otherRecord.type = EventType::QtOther;
        EXPECT_EQ(fillQtInputEvent(&watched, &event, inputRecord), c.input) << c.type;
        EXPECT_EQ(fillQtOtherEvent(&watched, &event, otherRecord), !c.input) << c.type;
        QtEventRecord& filled = c.input ? inputRecord : otherRecord;
        QtEventRecord& untouched = c.input ? otherRecord : inputRecord;
        EXPECT_EQ(filled.watched, &watched);
        EXPECT_EQ(filled.event, &event);
        // The record of the refusing function must keep its null defaults, which shows that a
        // refusal writes nothing.
        EXPECT_EQ(untouched.watched, nullptr);
        EXPECT_EQ(untouched.event, nullptr);
    }
}

TEST(QtEventClassifier, RecordLayout)
{
    // Receivers in other libraries read the record by layout: type first, then the pointers.
    QtEventRecord record;
    // The type word takes 4 bytes and 8-byte pointers need 4 more as padding, which gives the
    // offsets 0, 8 and 16 of a 64-bit build.
    const char* base = reinterpret_cast<const char*>(&record);
    EXPECT_EQ(reinterpret_cast<const char*>(&record.type) - base, 0);
    EXPECT_EQ(reinterpret_cast<const char*>(&record.watched) - base, 8);
    EXPECT_EQ(reinterpret_cast<const char*>(&record.event) - base, 16);
}

} // namespace
