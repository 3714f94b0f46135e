/*
 * Turns the state of the optimisation form into a map of numbers. A check box or a True/False list
 * becomes 1.0 or 0.0, other combo boxes give their index and spin boxes their value. A group's
 * detail keys are left out while its main box is unchecked, so a reader must not count on finding
 * them.
 */
#include "OptimizeGeometryDialog.h"

namespace {

double checked(const QAbstractButton* box)
{
    return box->isChecked() ? 1.0 : 0.0;
}

double trueAsNumber(const QComboBox* box)
{
    // The match is exact, so an item text that is translated or written in another case counts as
    // 0.0.
    return box->currentText() == QLatin1String("True") ? 1.0 : 0.0;
}

} // namespace

OptimizeGeometryDialog::OptimizeGeometryDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    // Hiding the group changes only the display; getOptions goes by createOptimizedPrimitivesCB,
    // whether the settings are visible or not.
    optimizedPrimitivesSettings->hide();
}

bool OptimizeGeometryDialog::isRecursive() const
{
    return recurseCB->isChecked();
}

std::map<std::string, double> OptimizeGeometryDialog::getOptions() const
{
    std::map<std::string, double> options;
    options["calcVertexNormals"] = checked(calcVertexNormalsCB);
    // Checking creaseAngleCB alone adds neither key, because the angle counts only together with
    // vertex normals.
    if (calcVertexNormalsCB->isChecked() && creaseAngleCB->isChecked()) {
        options["hasCreaseAngle"] = 1.0;
        options["creaseAngle"] = creaseAngleDSB->value();
    }
    options["calcFaceNormals"] = checked(calcFaceNormalsCB);
    options["calcVertexTangentsProp"] = checked(calcVertexTangentsPropCB);
    if (calcVertexTangentsPropCB->isChecked()) {
        // The index is the value, so reordering the items in the form changes what is sent; a box
        // without a current item gives -1.
        options["srcTexProp"] = srcTexPropCB->currentIndex();
        options["srcNormalProp"] = srcNormalPropCB->currentIndex();
        options["dstPropTan"] = dstPropTanCB->currentIndex();
        options["dstPropBin"] = dstPropBinCB->currentIndex();
    }
    options["calcVertexTexCoordsProp2D"] = checked(calcVertexTexCoordsProp2D);
    if (calcVertexTexCoordsProp2D->isChecked())
        options["calcVertexTexCoordsProp2DIndex"] = calcVertexTexCoordPropIndexCB->currentIndex();
    options["createOptimizedPrimitivesCB"] = checked(createOptimizedPrimitivesCB);
    if (createOptimizedPrimitivesCB->isChecked()) {
        options["opIterations"] = iterationsSB->value();
        options["opCreateStrips"] = trueAsNumber(createStripsCB);
        options["opCreateFans"] = trueAsNumber(createFansCB);
        options["opMinFanEdgeCount"] = minFanEdgeCountSB->value();
        options["opColorCode"] = trueAsNumber(colorCodeCB);
        options["opStitchStrips"] = trueAsNumber(stitchStripsCB);
    }
    options["createConvexPrimitivesCB"] = checked(createConvexPrimitivesCB);
    options["createSharedIndexCB"] = checked(createSharedIndexCB);
    options["createSingleIndexCB"] = checked(createSingleIndexCB);
    return options;
}

void OptimizeGeometryDialog::update()
{
    QDialog::update();
}
