/*
 * Sets up each shape dialog from its Designer form, then replaces the ranges of its count spin
 * boxes with the limits of CommandFactory, so the form and the factory share one source for them.
 * The order inside each constructor matters: setupUi creates the spin boxes, and the pointers
 * handed to the limit helpers are not valid before it has run.
 */
#include "MakeGeometryDialogs.h"

#include "CommandFactory.h"

namespace {

void limitSegments(std::initializer_list<QSpinBox*> boxes)
{
    for (QSpinBox* box : boxes)
        box->setRange(CommandFactory::MinSegments, CommandFactory::MaxSegments);
}

void limitSides(std::initializer_list<QSpinBox*> boxes)
{
    for (QSpinBox* box : boxes)
        box->setRange(CommandFactory::MinSides, CommandFactory::MaxSides);
}

} // namespace

MakePlaneDialog::MakePlaneDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    limitSegments({horSpinBox, verSpinBox});
}

void MakePlaneDialog::update()
{
    QDialog::update();
}

MakeBoxDialog::MakeBoxDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    limitSegments({horSpinBox, verSpinBox, depthSpinBox});
}

void MakeBoxDialog::update()
{
    QDialog::update();
}

MakeConeDialog::MakeConeDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    limitSides({sidesSpinBox});
}

void MakeConeDialog::update()
{
    QDialog::update();
}

MakeCylinderDialog::MakeCylinderDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    limitSides({sidesSpinBox});
}

void MakeCylinderDialog::update()
{
    QDialog::update();
}

MakeTorusDialog::MakeTorusDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    // Rings take the limits of sides, not those of segments: the factory refuses a torus with 2
    // rings as outside 3..1024.
    limitSides({sidesSpinBox, ringsSpinBox});
}

void MakeTorusDialog::update()
{
    QDialog::update();
}

MakeSphereDialog::MakeSphereDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    // Depth starts at 0, which is a valid value here, while segments and sides have their own
    // lower limits.
    depthSpinBox->setRange(0, CommandFactory::MaxSphereDepth);
}

void MakeSphereDialog::update()
{
    QDialog::update();
}
