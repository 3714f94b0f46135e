/*
 * Turns each request for user input into one modal dialog or file chooser and returns the answer
 * as a plain value struct, or nullopt when the user cancels. A dialog is built for a single
 * request inside Asked, run, and then read through its widgets while it still exists, so the next
 * request starts from a fresh form. Both light requests share lightValues, which can also give
 * nullopt after an accepted dialog. File choosers run through the two callables set in the
 * constructor, and chosenPath maps their empty result to nullopt.
 */
#include "CommandFactoryDialogs.h"

#include "CreateCameraDialog.h"
#include "CreateLightDialog.h"
#include "MakeGeometryDialogs.h"
#include "OptimizeGeometryDialog.h"
#include "SelectCoreTypeDialog.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>

namespace {

// Runs a dialog made for one question over the active window; whether the user accepted it.
template <class Dialog>
struct Asked
{
    // The dialog lives as long as this object, not just during run, because callers read its
    // widgets after it has closed. Without an active window the parent is null.
    Dialog dialog{QApplication::activeWindow()};
    bool run()
    {
        dialog.update();
        return dialog.exec() == QDialog::Accepted;
    }
};

// Exact, case-sensitive match on the displayed text: "true", a translated item or an empty
// selection all count as false, so the combo box items must keep this spelling.
bool isTrue(const QComboBox* box)
{
    return box->currentText() == QLatin1String("True");
}

std::optional<ICommandFactoryDialogs::LightValues> lightValues(const CreateLightDialog& dialog)
{
    ICommandFactoryDialogs::LightValues values;
    values.name = dialog.lightNameLineEdit->text().toStdString();
    values.lightType = dialog.lightTypeName();
    values.core = dialog.createLightCore();
    values.beacon = dialog.createBeacon();
    // createLightCore gives null for a directional light or spotlight with a zero direction; the
    // caller then sees the same nullopt as after a cancel.
    if (!values.core)
        return std::nullopt;
    return values;
}

std::optional<std::string> chosenPath(const QString& path)
{
    // Qt's choosers return an empty string on cancel, so an empty path means no answer.
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

} // namespace

CommandFactoryDialogs::CommandFactoryDialogs()
    : m_openFile([](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    })
    , m_saveFile([](QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                    const QString& selectedFilter) {
        // getSaveFileName writes the filter the user ends up with through this pointer, so it
        // needs a modifiable copy; that final choice is dropped and only the path is returned.
        QString selected = selectedFilter;
        return QFileDialog::getSaveFileName(parent, caption, folder, filter, &selected);
    })
{}

std::optional<ICommandFactoryDialogs::NewNodeValues> CommandFactoryDialogs::askNewNode()
{
    Asked<SelectCoreTypeDialog> asked;
    if (!asked.run())
        return std::nullopt;
    // With no current row the pointer is null and the core type becomes an empty string, while the
    // answer still counts as accepted. The item belongs to the dialog's list, so its text is
    // copied before asked goes out of scope.
    const QListWidgetItem* current = asked.dialog.coreTypesListWidget->currentItem();
    return NewNodeValues{asked.dialog.nameLineEdit->text().toStdString(),
                         current ? current->text().toStdString() : std::string()};
}

std::optional<ICommandFactoryDialogs::LightValues> CommandFactoryDialogs::askNewLight()
{
    Asked<CreateLightDialog> asked;
    if (!asked.run())
        return std::nullopt;
    return lightValues(asked.dialog);
}

std::optional<ICommandFactoryDialogs::LightValues> CommandFactoryDialogs::askEditLight(OSG::Light* light,
                                                                                       const std::string& name)
{
    Asked<CreateLightDialog> asked;
    // The fields must be filled before run, because exec blocks until the user has closed the
    // dialog.
    asked.dialog.lightNameLineEdit->setText(QString::fromStdString(name));
    asked.dialog.loadValuesFromLightnode(light);
    if (!asked.run())
        return std::nullopt;
    return lightValues(asked.dialog);
}

std::optional<ICommandFactoryDialogs::CameraValues> CommandFactoryDialogs::askCamera()
{
    Asked<CreateCameraDialog> asked;
    CreateCameraDialog& d = asked.dialog;
    // Both sizes are reset before the dialog opens, so 0 is what the caller gets unless the user
    // enters something else.
    d.orthographicHorizontalSizeDoubleSpinBox->setValue(0.0);
    d.orthographicVerticalSizeDoubleSpinBox->setValue(0.0);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    // All fields are read whichever camera type is chosen, since hidden spin boxes keep their
    // values; typeIndex tells the caller which set applies.
    CameraValues values;
    values.name = d.cameraNameLineEdit->text().toStdString();
    values.nearPlane = d.nearPlaneDoubleSpinBox->value();
    values.farPlane = d.farPlaneDoubleSpinBox->value();
    values.orthographicHorizontalSize = d.orthographicHorizontalSizeDoubleSpinBox->value();
    values.orthographicVerticalSize = d.orthographicVerticalSizeDoubleSpinBox->value();
    values.orthographicAspect = d.orthographicAspectDoubleSpinBox->value();
    values.perspectiveFovDegrees = d.perspectiveFovDoubleSpinBox->value();
    values.perspectiveAspect = d.perspectiveAspectDoubleSpinBox->value();
    values.typeIndex = d.cameraTypeComboBox->currentIndex();
    return values;
}

std::optional<ICommandFactoryDialogs::PlaneValues> CommandFactoryDialogs::askPlane()
{
    Asked<MakePlaneDialog> asked;
    if (!asked.run())
        return std::nullopt;
    const MakePlaneDialog& d = asked.dialog;
    // The values are matched to PlaneValues by position, sizes first and then counts; swapping two
    // of the same type would still compile.
    return PlaneValues{d.xSizeDoubleSpinBox->value(), d.ySizeDoubleSpinBox->value(), d.horSpinBox->value(),
                       d.verSpinBox->value()};
}

std::optional<ICommandFactoryDialogs::BoxValues> CommandFactoryDialogs::askBox()
{
    Asked<MakeBoxDialog> asked;
    if (!asked.run())
        return std::nullopt;
    const MakeBoxDialog& d = asked.dialog;
    return BoxValues{d.xSizeDoubleSpinBox->value(), d.ySizeDoubleSpinBox->value(), d.zSizeDoubleSpinBox->value(),
                     d.horSpinBox->value(),         d.verSpinBox->value(),         d.depthSpinBox->value()};
}

std::optional<ICommandFactoryDialogs::ConeValues> CommandFactoryDialogs::askCone()
{
    Asked<MakeConeDialog> asked;
    if (!asked.run())
        return std::nullopt;
    const MakeConeDialog& d = asked.dialog;
    return ConeValues{d.heightDoubleSpinBox->value(), d.botRadiusDoubleSpinBox->value(), d.sidesSpinBox->value(),
                      isTrue(d.doSidesComboBox), isTrue(d.doBottomComboBox)};
}

std::optional<ICommandFactoryDialogs::CylinderValues> CommandFactoryDialogs::askCylinder()
{
    Asked<MakeCylinderDialog> asked;
    if (!asked.run())
        return std::nullopt;
    const MakeCylinderDialog& d = asked.dialog;
    // The flags go in as side, top, bottom, the order in CylinderValues; ConeValues has no top
    // flag, so the two lists are not interchangeable.
    return CylinderValues{d.heightDoubleSpinBox->value(), d.radiusDoubleSpinBox->value(), d.sidesSpinBox->value(),
                          isTrue(d.doSidesComboBox),      isTrue(d.doTopComboBox),        isTrue(d.doBottomComboBox)};
}

std::optional<ICommandFactoryDialogs::TorusValues> CommandFactoryDialogs::askTorus()
{
    Asked<MakeTorusDialog> asked;
    if (!asked.run())
        return std::nullopt;
    const MakeTorusDialog& d = asked.dialog;
    return TorusValues{d.innerRadiusDoubleSpinBox->value(), d.outerRadiusDoubleSpinBox->value(),
                       d.sidesSpinBox->value(), d.ringsSpinBox->value()};
}

std::optional<ICommandFactoryDialogs::SphereValues> CommandFactoryDialogs::askSphere()
{
    Asked<MakeSphereDialog> asked;
    if (!asked.run())
        return std::nullopt;
    return SphereValues{asked.dialog.radiusDoubleSpinBox->value(), asked.dialog.depthSpinBox->value()};
}

std::optional<ICommandFactoryDialogs::OptimizeValues> CommandFactoryDialogs::askOptimize()
{
    Asked<OptimizeGeometryDialog> asked;
    if (!asked.run())
        return std::nullopt;
    return OptimizeValues{asked.dialog.isRecursive(), asked.dialog.getOptions()};
}

std::optional<std::string> CommandFactoryDialogs::askOpenFileName(QObject* requester, const QString& caption,
                                                                  const QString& filter)
{
    // qobject_cast gives null for a null requester or one that is not an action, and the chooser
    // then opens without a parent.
    auto* action = qobject_cast<QAction*>(requester);
    QWidget* parent = action ? action->parentWidget() : nullptr;
    return chosenPath(m_openFile(parent, caption, QString(), filter));
}

std::optional<std::string> CommandFactoryDialogs::askSaveFileName(QObject*, const QString& caption,
                                                                  const QString& filter, const QString& selectedFilter)
{
    return chosenPath(m_saveFile(nullptr, caption, QString(), filter, selectedFilter));
}
