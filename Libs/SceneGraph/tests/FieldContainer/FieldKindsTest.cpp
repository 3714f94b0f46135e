// Generated accessors of every field kind: defaults, change recording, binary copy,
// handles and the text form.
#include "OSGBinaryDataHandler.h"
#include "OSGChangeList.h"
#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGKindsTestContainer.h"
#include "OSGNode.h"
#include "OSGThread.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// Each test gets a fresh container whose creation is already committed, so the changed mask starts
// at 0 and holds only what the test itself edits.
class FieldKinds : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        c = KindsTestContainer::create();
        // A fatal failure in SetUp() makes the framework skip the test body, so no test goes on
        // with a null container.
        ASSERT_NE(c, nullptr);
        commitChanges();
    }

    KindsTestContainerRecPtr c;
};

TEST_F(FieldKinds, DefaultsComeFromTheDescription)
{
    EXPECT_EQ(c->getText(), "hello");
    EXPECT_EQ(c->getCount(), 7);
    EXPECT_FLOAT_EQ(c->getRatio(), 0.5f);
    EXPECT_TRUE(c->getFlag());
    EXPECT_EQ(c->getBig(), 0u);
    EXPECT_EQ(c->getFormat(), GLenum(GL_RGBA));
    EXPECT_EQ(c->getPosition(), Vec3f(1, 2, 3));
    EXPECT_EQ(c->getColor(), Color4f(0.5f, 0.5f, 0.5f, 0.5f));
    // A tolerance of 0 asks for an exact identity matrix.
    EXPECT_TRUE(c->getMatrix().equals(Matrix::identity(), 0.f));
    EXPECT_TRUE(c->getMFNames()->empty());
    EXPECT_EQ(c->getSingle(), nullptr);
    EXPECT_EQ(c->getMFMany()->size(), 0u);
    EXPECT_EQ(c->getHiddenForTest(), -3);
    // By value for bool, Int32 and Real32, by const reference for the rest.
    static_assert(std::is_same<decltype(c->getCount()), Int32>::value, "");
    // These checks work at compile time: a generated accessor with another return type breaks the
    // build, not the run.
    static_assert(std::is_same<decltype(c->getFlag()), bool>::value, "");
    static_assert(std::is_same<decltype(c->getText()), const std::string&>::value, "");
    static_assert(std::is_same<decltype(c->getFormat()), const GLenum&>::value, "");
}

// Each table row makes one kind of edit, compares the whole mask and commits, so no bit carries
// over into the next row. The reads at the end must leave the mask at 0.
TEST_F(FieldKinds, EveryEditRecordsItsMaskAndReadsRecordNothing)
{
    using K = KindsTestContainer;
    // One way to edit: the label shown on failure, the edit itself and the exact mask it must
    // leave.
    struct Case
    {
        const char*             what;
        std::function<void(K*)> edit;
        BitVector               mask;
    };
    NodeRecPtr  node    = Node::create();
    GroupRecPtr group   = Group::create();
    const Case  cases[] = {
         {"set", [](K* k) { k->setCount(3); }, K::CountFieldMask},
         {"edit value", [](K* k) { k->editText() += "!"; }, K::TextFieldMask},
         {"edit field", [](K* k) { k->editSFFlag(); }, K::FlagFieldMask},
         {"edit multi", [](K* k) { k->editMFNames()->push_back("x"); }, K::NamesFieldMask},
         {"edit handle", [](K* k) { k->editHandleRatio(); }, K::RatioFieldMask},
         {"edit by name", [](K* k) { k->editField("big"); }, K::BigFieldMask},
         {"set pointer", [&](K* k) { k->setSingle(group); }, K::SingleFieldMask},
         {"push pointer", [&](K* k) { k->pushToMany(node); }, K::ManyFieldMask},
         {"clear pointers", [](K* k) { k->clearMany(); }, K::ManyFieldMask},
    };
    for(const Case& cs : cases)
    {
        SCOPED_TRACE(cs.what);
        cs.edit(c.get());
        // Equality also catches extra bits. The "edit field" row writes no value at all, so asking
        // for the editable field is enough to record the change.
        EXPECT_EQ(c->getChangedMask(), cs.mask);
        commitChanges();
    }

    c->getHandleCount();
    c->getField("text");
    c->getMFNames();
    c->getMFMany();
    EXPECT_EQ(c->getChangedMask(), 0u);
}

TEST_F(FieldKinds, RemovalsThatRemoveNothingRecordNothing)
{
    NodeRecPtr a = Node::create(), b = Node::create(), other = Node::create();
    c->pushToMany(a);
    c->pushToMany(b);
    commitChanges();

    // The list has two entries, so index 5 is out of range, and the node in the next call was
    // never added. Both calls must leave the list and the mask alone.
    c->removeFromMany(5);
    c->removeObjFromMany(other);
    EXPECT_EQ(c->getMFMany()->size(), 2u);
    EXPECT_EQ(c->getChangedMask(), 0u);

    // The list is now a, b, a. Removing the object a takes entry 0 and leaves b, a, which the
    // order checks below confirm.
    c->pushToMany(a);
    c->removeObjFromMany(a); // only the first entry
    ASSERT_EQ(c->getMFMany()->size(), 2u);
    EXPECT_EQ(c->getMany(0), b.get());
    EXPECT_EQ(c->getMany(1), a.get());
    EXPECT_EQ(c->getChangedMask(), KindsTestContainer::ManyFieldMask);
}

// Gives the fields values that differ from their defaults, so a field lost in a copy shows up. The
// byte counts in BinarySizesAreExact depend on these exact values; change both together.
void fill(KindsTestContainer* k, FieldContainer* target, Node* watched)
{
    k->setText("0123456789");
    k->setCount(-12);
    k->setRatio(2.25f);
    k->setFlag(false);
    // All eight bytes differ, so a dropped or swapped byte would change the value read back.
    k->setBig(0x1122334455667788ULL);
    k->setFormat(GL_RGBA32F);
    k->setPosition(Vec3f(4, 5, 6));
    k->setColor(Color4f(0.1f, 0.2f, 0.3f, 0.4f));
    Matrix m;
    m.setTranslate(1, 2, 3);
    k->setMatrix(m);
    // An empty string still takes up an entry and 5 bytes in the binary form, which makes it a
    // useful edge case next to "two".
    k->editMFNames()->push_back("");
    k->editMFNames()->push_back("two");
    k->editMFPoints()->push_back(Pnt3f(1, 1, 1));
    k->editMFFormats()->push_back(GL_RGB);
    k->setSingle(target);
    k->pushToMany(target);
    // A null entry keeps its place in the list: the copy must read back two entries, the second
    // one null.
    k->pushToMany(nullptr);
    k->setWatched(watched);
}

TEST_F(FieldKinds, BinaryCopyRoundTripsEveryField)
{
    GroupRecPtr target  = Group::create();
    NodeRecPtr  watched = Node::create();
    fill(c.get(), target, watched);

    MemoryBinaryDataHandler mem;
    const BitVector         all = FieldBits::AllFields;
    c->copyToBin(mem, all);
    // getBinSize() has to agree with what copyToBin() really writes.
    EXPECT_EQ(mem.getData().size(), c->getBinSize(all));

    KindsTestContainerRecPtr d = KindsTestContainer::create();
    d->copyFromBin(mem, all);
    // The reader must consume every byte; a field read too short or too long would leave the
    // position elsewhere.
    EXPECT_EQ(mem.getReadPosition(), mem.getData().size());
    EXPECT_EQ(d->getText(), "0123456789");
    EXPECT_EQ(d->getCount(), -12);
    EXPECT_FLOAT_EQ(d->getRatio(), 2.25f);
    EXPECT_FALSE(d->getFlag());
    EXPECT_EQ(d->getBig(), 0x1122334455667788ULL);
    EXPECT_EQ(d->getFormat(), GLenum(GL_RGBA32F));
    EXPECT_EQ(d->getPosition(), Vec3f(4, 5, 6));
    EXPECT_EQ(d->getColor(), c->getColor());
    // The values are copied as bits, so the comparison allows no rounding at all.
    EXPECT_TRUE(d->getMatrix().equals(c->getMatrix(), 0.f));
    EXPECT_EQ(d->getMFNames()->getValues(), (std::vector<std::string>{"", "two"}));
    EXPECT_EQ(d->getMFPoints()->size(), 1u);
    EXPECT_EQ(d->getFormats(0), GLenum(GL_RGB));
    EXPECT_EQ(d->getSingle(), target.get());
    ASSERT_EQ(d->getMFMany()->size(), 2u);
    EXPECT_EQ(d->getMany(0), target.get());
    EXPECT_EQ(d->getMany(1), nullptr);
    EXPECT_EQ(d->getWatched(), watched.get());
    // References were added for the read pointers: c and d hold the target twice each.
    EXPECT_EQ(target->getRefCount(), 5);
    // The watched field holds its node weakly in both containers: the strong count stays at the
    // local holder's 1, and the weak count is 2.
    EXPECT_EQ(watched->getRefCount(), 1);
    EXPECT_EQ(watched->getWeakRefCount(), 2);
}

// For each mask, the size announced by getBinSize() and the number of bytes written by copyToBin()
// are both compared with a figure worked out by hand.
TEST_F(FieldKinds, BinarySizesAreExact)
{
    GroupRecPtr target = Group::create();
    fill(c.get(), target, nullptr);
    using K = KindsTestContainer;
    struct Size
    {
        BitVector mask;
        SizeT     size;
    };
    // A string takes 4 bytes, its characters and one byte more: 4 + 10 + 1 = 15 for the text. A
    // multi field starts with 4 bytes, so the names "" and "two" take 4 + 5 + 8 = 17. A pointer
    // takes 4 bytes, null or not, and the changed callbacks add nothing.
    const Size sizes[] = {
        {0, 0},
        {K::TextFieldMask, 4 + 10 + 1},
        {K::CountFieldMask, 4},
        {K::RatioFieldMask, 4},
        {K::FlagFieldMask, 1},
        {K::BigFieldMask, 8},
        {K::FormatFieldMask, 4},
        {K::PositionFieldMask, 12},
        {K::ColorFieldMask, 16},
        {K::MatrixFieldMask, 64},
        {K::NamesFieldMask, 4 + 5 + 8},
        {K::PointsFieldMask, 4 + 12},
        {K::FormatsFieldMask, 4 + 4},
        {K::SingleFieldMask, 4},
        {K::ManyFieldMask, 4 + 2 * 4},
        {K::WatchedFieldMask, 4},
        {K::ChangedCallbacksFieldMask, 0},
        {K::TextFieldMask | K::FlagFieldMask, 15 + 1},
    };
    for(const Size& s : sizes)
    {
        SCOPED_TRACE(s.mask);
        EXPECT_EQ(c->getBinSize(s.mask), s.size);
        MemoryBinaryDataHandler mem;
        c->copyToBin(mem, s.mask);
        EXPECT_EQ(mem.getData().size(), s.size);
    }
    c->setText("");
    // Even without characters the string costs 4 + 0 + 1 = 5 bytes.
    EXPECT_EQ(c->getBinSize(K::TextFieldMask), 5u);
}

TEST_F(FieldKinds, ATruncatedBufferThrowsAndNonZeroBytesReadAsTrue)
{
    fill(c.get(), nullptr, nullptr);
    MemoryBinaryDataHandler mem;
    c->copyToBin(mem, KindsTestContainer::TextFieldMask | KindsTestContainer::NamesFieldMask);
    std::vector<UInt8> data = mem.getData();
    // The full data is 15 bytes of text and 17 of names, 32 in all. Cutting it to 29 ends it
    // inside "two", so the text is complete and the names are not.
    data.resize(data.size() - 3);

    MemoryBinaryDataHandler  truncated(data);
    KindsTestContainerRecPtr d = KindsTestContainer::create();
    EXPECT_THROW(d->copyFromBin(truncated, KindsTestContainer::TextFieldMask | KindsTestContainer::NamesFieldMask),
                 ExceptionBinaryDataHandler::ReadError);
    EXPECT_EQ(d->getText(), "0123456789"); // read before the end

    // A corrupt count ends at the end of the data.
    MemoryBinaryDataHandler corrupt(std::vector<UInt8>{0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    // The leading bytes announce far more characters than the single one that follows, so the read
    // must throw instead of running past the data.
    EXPECT_THROW(d->copyFromBin(corrupt, KindsTestContainer::TextFieldMask), ExceptionBinaryDataHandler::ReadError);

    MemoryBinaryDataHandler two(std::vector<UInt8>{2});
    // Starting from false, the true checked below can only come from the byte 2.
    d->setFlag(false);
    d->copyFromBin(two, KindsTestContainer::FlagFieldMask);
    EXPECT_TRUE(d->getFlag());
}

// Handles reach a field by name without knowing the container's type. The test goes from a typed
// read, through writing and parsing text, to bad input and unknown fields.
TEST_F(FieldKinds, ValueHandlesReadWriteAndSpeakText)
{
    GetFieldHandlePtr count = c->getField("count");
    ASSERT_TRUE(count);
    // getField() returns a general handle; the cast succeeds only if the field really is a single
    // Int32 field.
    auto typed = std::dynamic_pointer_cast<GetSFieldHandle<SFInt32>>(count);
    ASSERT_TRUE(typed);
    EXPECT_TRUE(typed->isValid());
    EXPECT_EQ((*typed)->getValue(), 7);
    EXPECT_EQ(count->getType().getName(), "SFInt32");
    EXPECT_EQ(count->getName(), "count");
    EXPECT_EQ(count->size(), 1u);
    EXPECT_EQ(count->getDescription()->getFieldId(), UInt32(KindsTestContainer::CountFieldId));

    std::string text;
    ASSERT_TRUE(c->getField("position")->pushValueToString(text));
    EXPECT_EQ(text, "1 2 3");
    // The string is reused, so it is emptied before each call to keep one field's text out of the
    // next check.
    text.clear();
    c->getField("text")->pushValueToString(text);
    EXPECT_EQ(text, "\"hello\"");
    text.clear();
    c->getField("format")->pushValueToString(text);
    // A GLenum is written in hexadecimal, here the value of GL_RGBA.
    EXPECT_EQ(text, "0x1908");
    text.clear();
    c->getField("flag")->pushValueToString(text);
    EXPECT_EQ(text, "true");

    // One round trip: the field's name, the text parsed into it and the text it must give back.
    // Only the ratio row differs, where 1e-3 comes back as 0.001.
    struct Parse
    {
        const char* field;
        const char* in;
        const char* out;
    };
    const Parse parses[] = {
        {"text", "\"say \\\"hi\\\"\"", "\"say \\\"hi\\\"\""},
        {"count", "-42", "-42"},
        {"ratio", "1e-3", "0.001"},
        {"flag", "false", "false"},
        {"format", "0x8814", "0x8814"},
        {"position", "0.5 -1 2", "0.5 -1 2"},
        {"names", "\"a\", \"b c\"", "\"a\", \"b c\""},
        {"points", "1 2 3, 4 5 6", "1 2 3, 4 5 6"},
        {"matrix", "1 0 0 7 0 1 0 8 0 0 1 9 0 0 0 1", "1 0 0 7 0 1 0 8 0 0 1 9 0 0 0 1"},
    };
    for(const Parse& p : parses)
    {
        SCOPED_TRACE(p.field);
        EditFieldHandlePtr edit = c->editField(p.field);
        ASSERT_TRUE(edit);
        EXPECT_TRUE(edit->pushValueFromString(p.in));
        std::string back;
        c->getField(p.field)->pushValueToString(back);
        EXPECT_EQ(back, p.out);
    }
    // The fourth number of the matrix text is 7. The first index of a Matrix picks the column, so
    // the number is found at [3][0].
    EXPECT_EQ(c->getMatrix()[3][0], 7.f); // text is row by row: translation in column 3

    // Bad text leaves the field as it was.
    EXPECT_FALSE(c->editField("count")->pushValueFromString("seven"));
    // A position needs three numbers, so two are refused.
    EXPECT_FALSE(c->editField("position")->pushValueFromString("1 2"));
    // Text left over after a valid number makes the whole value invalid.
    EXPECT_FALSE(c->editField("count")->pushValueFromString("5 trailing"));
    EXPECT_FALSE(c->editField("count")->pushValueFromString("2147483648")); // beyond Int32
    // One below the smallest Int32, -2147483648.
    EXPECT_FALSE(c->editField("count")->pushValueFromString("-2147483649"));
    EXPECT_FALSE(c->editField("format")->pushValueFromString("0x100000000")); // beyond GLenum
    // The value is still the one from the parse table, so none of the refused texts was stored
    // even in part.
    EXPECT_EQ(c->getCount(), -42);

    // No handle for a field the container does not have.
    EXPECT_FALSE(c->getField("noSuchField"));
    EXPECT_FALSE(c->editField("noSuchField"));
    EXPECT_FALSE(c->getField(99));
    // No field has the id 0, so there is no handle for it either.
    EXPECT_FALSE(c->getField(0u));
}

// Edits through a pointer handle must keep the same reference counts as the container's own
// setters, and must refuse objects of the wrong type.
TEST_F(FieldKinds, PointerHandlesUseTheAccessors)
{
    NodeRecPtr  node  = Node::create();
    GroupRecPtr group = Group::create();

    auto many = std::dynamic_pointer_cast<EditFCPtrMFieldHandle>(c->editField("many"));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->getType().getName(), "MFUnrecFieldContainerPtr");
    EXPECT_TRUE(many->add(node));
    EXPECT_TRUE(many->add(group));
    // The local holder and the new list entry make 2; removing the entry below brings it back to
    // 1.
    EXPECT_EQ(node->getRefCount(), 2);
    EXPECT_TRUE(many->removeObject(node));
    EXPECT_EQ(node->getRefCount(), 1);
    // Only the group is left in the list, so index 4 is out of range: the call returns false and
    // the size stays 1.
    EXPECT_FALSE(many->remove(4));
    EXPECT_EQ(c->getMFMany()->size(), 1u);

    auto get = std::dynamic_pointer_cast<GetFCPtrMFieldHandle>(c->getField("many"));
    ASSERT_TRUE(get);
    EXPECT_EQ(get->size(), 1u);
    EXPECT_EQ(get->get(0), group.get());

    auto watched = std::dynamic_pointer_cast<EditFCPtrSFieldHandle>(c->editField("watched"));
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->getType().getName(), "SFWeakNodePtr");
    EXPECT_FALSE(watched->set(group)); // not a node
    EXPECT_TRUE(watched->set(node));
    EXPECT_EQ(c->getWatched(), node.get());
    // The field holds the node weakly, so setting it raises the weak count to 1 and leaves the
    // strong count alone.
    EXPECT_EQ(node->getRefCount(), 1);
    EXPECT_EQ(node->getWeakRefCount(), 1);

    auto single = std::dynamic_pointer_cast<GetFCPtrSFieldHandle>(c->getField("single"));
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->isValid());
    // The handle is valid although the pointer it reads is null; isValid() speaks of the field,
    // not of its value.
    EXPECT_EQ(single->get(), nullptr);
    std::string text;
    // A pointer field gives no text through this call, which reports it by returning false.
    EXPECT_FALSE(single->pushValueToString(text));
}

} // namespace
