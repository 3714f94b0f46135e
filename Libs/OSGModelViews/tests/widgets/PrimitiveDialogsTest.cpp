// The six primitive dialogs and the optimize-geometry dialog on a display: their forms, the values an
// untouched dialog gives, the ranges a user can enter, and the options they hand on.

#include "MakeGeometryDialogs.h"
#include "ModalAnswer.h"
#include "OptimizeGeometryDialog.h"

#include <QLineEdit>

#include <map>
#include <string>
#include <vector>

namespace {

using ModalAnswer::widget;

// One control of a dialog with its initial value and the range a user can enter.
struct Control
{
    // The object name by which the control is looked up in the dialog, so renaming it in the form
    // breaks the lookup.
    const char* name;
    // Held as double for integer spin boxes too, so one type serves both kinds of control. The
    // counts are small whole numbers and compare exactly.
    double initial;
    double min, max;
};

// What one dialog is expected to look like. Counts are looked up as QSpinBox, sizes as
// QDoubleSpinBox and flags as QComboBox, so a control in the wrong list is not found and fails the
// test.
struct PrimitiveForm
{
    const char* objectName;
    // Creates a new dialog that the caller owns and must delete.
    std::function<QDialog*()> make;
    // The size straight after construction, before the dialog is shown.
    QSize size;
    std::vector<Control> counts;
    std::vector<Control> sizes;
    std::vector<std::pair<const char*, QStringList>> flags; // items, the first current
};

const double maxSize = 1e9;

// The first item of a flag is what an untouched dialog gives: the cylinder lists False first for
// its top, so it starts without one. Side counts start at 3, the fewest that enclose an area.
std::vector<PrimitiveForm> primitiveForms()
{
    return {
        {"makePlaneDialog",
         [] { return new MakePlaneDialog; },
         {215, 170},
         {{"horSpinBox", 10, 1, 1024}, {"verSpinBox", 10, 1, 1024}},
         {{"xSizeDoubleSpinBox", 1.0, 0, maxSize}, {"ySizeDoubleSpinBox", 1.0, 0, maxSize}},
         {}},
        {"makeBoxDialog",
         [] { return new MakeBoxDialog; },
         {255, 221},
         {{"horSpinBox", 10, 1, 1024}, {"verSpinBox", 10, 1, 1024}, {"depthSpinBox", 10, 1, 1024}},
         {{"xSizeDoubleSpinBox", 1.0, 0, maxSize},
          {"ySizeDoubleSpinBox", 1.0, 0, maxSize},
          {"zSizeDoubleSpinBox", 1.0, 0, maxSize}},
         {}},
        {"makeConeDialog",
         [] { return new MakeConeDialog; },
         {285, 198},
         {{"sidesSpinBox", 8, 3, 1024}},
         {{"heightDoubleSpinBox", 2.0, 0, maxSize}, {"botRadiusDoubleSpinBox", 1.0, 0, maxSize}},
         {{"doSidesComboBox", {"True", "False"}}, {"doBottomComboBox", {"True", "False"}}}},
        {"makeCylinderDialog",
         [] { return new MakeCylinderDialog; },
         {265, 229},
         {{"sidesSpinBox", 8, 3, 1024}},
         {{"heightDoubleSpinBox", 2.0, 0, maxSize}, {"radiusDoubleSpinBox", 1.0, 0, maxSize}},
         {{"doSidesComboBox", {"True", "False"}},
          {"doTopComboBox", {"False", "True"}},
          {"doBottomComboBox", {"True", "False"}}}},
        {"makeTorusDialog",
         [] { return new MakeTorusDialog; },
         {275, 175},
         {{"sidesSpinBox", 16, 3, 1024}, {"ringsSpinBox", 16, 3, 1024}},
         {{"innerRadiusDoubleSpinBox", 0.5, 0, maxSize}, {"outerRadiusDoubleSpinBox", 2.0, 0, maxSize}},
         {}},
        {"makeSphereDialog",
         [] { return new MakeSphereDialog; },
         {250, 141},
         {{"depthSpinBox", 3, 0, 8}},
         {{"radiusDoubleSpinBox", 1.5, 0, maxSize}},
         {}},
    };
}

TEST(PrimitiveDialogs, FormsValuesAndRanges)
{
    for (const PrimitiveForm& form : primitiveForms()) {
        SCOPED_TRACE(form.objectName);
        std::unique_ptr<QDialog> dialog(form.make());
        EXPECT_EQ(dialog->objectName(), form.objectName);
        EXPECT_EQ(dialog->windowTitle(), "Dialog");
        EXPECT_EQ(dialog->size(), form.size);
        // The metacast that moc generates also knows the other base classes by name. A result
        // other than null for, say, "Ui_makePlaneDialog" shows that the dialog inherits its form
        // class.
        EXPECT_NE(dialog->qt_metacast(("Ui_" + std::string(form.objectName)).c_str()), nullptr);
        for (const Control& count : form.counts) {
            auto* box = widget<QSpinBox>(*dialog, count.name);
            ASSERT_NE(box, nullptr);
            // The initial value has to be read first, as the range checks below overwrite it.
            EXPECT_EQ(box->value(), count.initial) << count.name;
            // Without keyboard tracking the box reports a typed number once it is complete, not
            // after each digit: typing 100 does not report 1 and 10 on the way.
            EXPECT_FALSE(box->keyboardTracking()) << count.name;
            // Nothing beyond what the factory accepts can be entered, so nothing is cut to 16 bits.
            box->setValue(70000);
            EXPECT_EQ(box->value(), count.max) << count.name;
            box->setValue(-5);
            EXPECT_EQ(box->value(), count.min) << count.name;
        }
        for (const Control& size : form.sizes) {
            auto* box = widget<QDoubleSpinBox>(*dialog, size.name);
            ASSERT_NE(box, nullptr);
            EXPECT_DOUBLE_EQ(box->value(), size.initial) << size.name;
            EXPECT_EQ(box->decimals(), 2) << size.name;
            EXPECT_FALSE(box->keyboardTracking()) << size.name;
            // Two decimals round 1.234 to 1.23, and 2e9 below is clamped to maxSize.
            box->setValue(1.234);
            EXPECT_DOUBLE_EQ(box->value(), 1.23) << size.name;
            box->setValue(2e9);
            EXPECT_DOUBLE_EQ(box->value(), size.max) << size.name;
        }
        for (const auto& [name, items] : form.flags) {
            auto* box = widget<QComboBox>(*dialog, name);
            ASSERT_NE(box, nullptr);
            // Comparing the whole list checks the order of the items as well as their texts, and
            // the order decides what index 0 means.
            QStringList texts;
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            EXPECT_EQ(texts, items) << name;
            EXPECT_EQ(box->currentIndex(), 0) << name;
        }
    }
}

// One dialog is run three times, so each exec() must give its own result and not the one left by
// the run before.
TEST(PrimitiveDialogs, OkAcceptsAndCancelOrClosingRejects)
{
    MakeTorusDialog torus;
    ModalAnswer::next(nullptr, ModalAnswer::Button::Ok);
    EXPECT_EQ(torus.exec(), QDialog::Accepted);
    ModalAnswer::next(nullptr, ModalAnswer::Button::Cancel);
    EXPECT_EQ(torus.exec(), QDialog::Rejected);
    // Runs once exec() has started its event loop. Closing a visible QDialog goes through
    // reject(), hence the same result as Cancel.
    QTimer::singleShot(0, [&] { torus.close(); });
    EXPECT_EQ(torus.exec(), QDialog::Rejected);
}

// ---- optimize-geometry dialog

std::map<std::string, double> alwaysPresent(double value = 0.0)
{
    return {{"calcVertexNormals", value},           {"calcFaceNormals", value},
            {"calcVertexTangentsProp", value},      {"calcVertexTexCoordsProp2D", value},
            {"createOptimizedPrimitivesCB", value}, {"createConvexPrimitivesCB", value},
            {"createSharedIndexCB", value},         {"createSingleIndexCB", value}};
}

TEST(OptimizeGeometryDialog, UntouchedDialogGivesEightOffKeys)
{
    OptimizeGeometryDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Optimize Geometry");
    EXPECT_EQ(dialog.size(), QSize(667, 740));
    // isHidden() works on a dialog that was never shown: it tells whether the widget itself was
    // hidden, whereas isVisible() would be false for every widget here.
    EXPECT_TRUE(dialog.optimizedPrimitivesSettings->isHidden());
    EXPECT_FALSE(dialog.isRecursive());
    EXPECT_EQ(dialog.getOptions(), alwaysPresent());
    // The trailing space is part of the item's text, so a lookup by text has to include it.
    EXPECT_EQ(dialog.calcVertexTexCoordPropIndexCB->itemText(1), "NormalsIndex ");
    EXPECT_EQ(dialog.srcTexPropCB->itemText(4), "TexCoordIndex");
}

// The keys of a setting appear only while the check box that governs it is on. Each case names
// just its differences from the eight keys at 0.
TEST(OptimizeGeometryDialog, CheckBoxesGovernWhichKeysAppear)
{
    struct Case
    {
        const char* name;
        std::function<void(OptimizeGeometryDialog&)> act;
        std::map<std::string, double> added; // besides the eight keys, which the act may change
    };
    // The combo boxes hand on numbers: untouched, the tangent settings give 4, 1, 5 and 6, and the
    // source of 4 is the item "TexCoordIndex" checked above. True and False become 1.0 and 0.0.
    const std::vector<Case> cases = {
        {"vertex normals alone",
         [](OptimizeGeometryDialog& d) { d.calcVertexNormalsCB->setChecked(true); },
         {{"calcVertexNormals", 1.0}}},
        {"crease angle",
         [](OptimizeGeometryDialog& d) {
             d.calcVertexNormalsCB->setChecked(true);
             d.creaseAngleCB->setChecked(true);
             d.creaseAngleDSB->setValue(30.5);
         },
         {{"calcVertexNormals", 1.0}, {"hasCreaseAngle", 1.0}, {"creaseAngle", 30.5}}},
        {"crease angle without vertex normals",
         [](OptimizeGeometryDialog& d) {
             // The crease angle stays checked when vertex normals are switched off again, yet
             // neither of its keys may appear, so the expected difference is empty.
             d.calcVertexNormalsCB->setChecked(true);
             d.creaseAngleCB->setChecked(true);
             d.calcVertexNormalsCB->setChecked(false);
         },
         {}},
        {"tangents",
         [](OptimizeGeometryDialog& d) { d.calcVertexTangentsPropCB->setChecked(true); },
         {{"calcVertexTangentsProp", 1.0},
          {"srcTexProp", 4.0},
          {"srcNormalProp", 1.0},
          {"dstPropTan", 5.0},
          {"dstPropBin", 6.0}}},
        {"texture coordinates",
         [](OptimizeGeometryDialog& d) { d.calcVertexTexCoordsProp2D->setChecked(true); },
         {{"calcVertexTexCoordsProp2D", 1.0}, {"calcVertexTexCoordsProp2DIndex", 4.0}}},
        {"optimized primitives",
         [](OptimizeGeometryDialog& d) { d.createOptimizedPrimitivesCB->setChecked(true); },
         {{"createOptimizedPrimitivesCB", 1.0},
          {"opIterations", 1.0},
          {"opCreateStrips", 1.0},
          {"opCreateFans", 1.0},
          {"opMinFanEdgeCount", 8.0},
          {"opColorCode", 0.0},
          {"opStitchStrips", 0.0}}},
        {"optimized primitives, changed",
         [](OptimizeGeometryDialog& d) {
             d.createOptimizedPrimitivesCB->setChecked(true);
             d.createFansCB->setCurrentText("False");
             d.colorCodeCB->setCurrentText("True");
             // Zero is a valid minimum here and must be handed on as 0.0, not replaced by the
             // initial 8.
             d.minFanEdgeCountSB->setValue(0);
         },
         {{"createOptimizedPrimitivesCB", 1.0},
          {"opIterations", 1.0},
          {"opCreateStrips", 1.0},
          {"opCreateFans", 0.0},
          {"opMinFanEdgeCount", 0.0},
          {"opColorCode", 1.0},
          {"opStitchStrips", 0.0}}},
        {"indices and convex primitives",
         [](OptimizeGeometryDialog& d) {
             // These two options have no settings of their own, so they only turn their existing
             // keys to 1.
             d.createSingleIndexCB->setChecked(true);
             d.createConvexPrimitivesCB->setChecked(true);
         },
         {{"createSingleIndexCB", 1.0}, {"createConvexPrimitivesCB", 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptimizeGeometryDialog dialog;
        c.act(dialog);
        std::map<std::string, double> expected = alwaysPresent();
        // Assignment replaces one of the eight keys, as calcVertexNormals going from 0 to 1, or
        // adds a new one such as creaseAngle.
        for (const auto& [key, value] : c.added)
            expected[key] = value;
        // Whole maps are compared, so a key that should not be there fails the test just as a
        // missing one does.
        EXPECT_EQ(dialog.getOptions(), expected);
    }
}

TEST(OptimizeGeometryDialog, ControlsFollowTheirCheckBoxes)
{
    OptimizeGeometryDialog dialog;
    dialog.show();
    // Clicks the indicator at the left edge, since the centre of a wide check box may lie outside
    // the area that reacts.
    QTest::mouseClick(dialog.calcVertexNormalsCB, Qt::LeftButton, {},
                      QPoint(5, dialog.calcVertexNormalsCB->height() / 2));
    EXPECT_TRUE(dialog.creaseAngleCB->isEnabled());
    EXPECT_FALSE(dialog.creaseAngleDSB->isEnabled());
    dialog.creaseAngleCB->setChecked(true);
    EXPECT_TRUE(dialog.creaseAngleDSB->isEnabled());
    // Switching vertex normals off disables the crease check box but does not uncheck it. The
    // angle box follows that checked state alone, so it stays enabled.
    dialog.calcVertexNormalsCB->setChecked(false);
    EXPECT_FALSE(dialog.creaseAngleCB->isEnabled());
    EXPECT_TRUE(dialog.creaseAngleCB->isChecked());
    EXPECT_TRUE(dialog.creaseAngleDSB->isEnabled());

    dialog.calcVertexTangentsPropCB->setChecked(true);
    for (QComboBox* box : {dialog.srcTexPropCB, dialog.srcNormalPropCB, dialog.dstPropTanCB, dialog.dstPropBinCB})
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    dialog.createOptimizedPrimitivesCB->setChecked(true);
    // isVisible() can be used here because the dialog is on screen, unlike in the test of the
    // untouched dialog.
    EXPECT_TRUE(dialog.optimizedPrimitivesSettings->isVisible());
    dialog.createOptimizedPrimitivesCB->setChecked(false);
    EXPECT_FALSE(dialog.optimizedPrimitivesSettings->isVisible());
    // At least one iteration is required, so 0 is clamped to 1.
    dialog.iterationsSB->setValue(0);
    EXPECT_EQ(dialog.iterationsSB->value(), 1);
}

} // namespace
