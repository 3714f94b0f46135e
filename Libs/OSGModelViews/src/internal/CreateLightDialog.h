#pragma once
// The modal dialog that describes a light: its type, name, colours, attenuation, direction, spot
// cut-off and the position and rotation of its beacon. It reads an existing light to edit it and
// creates new, unattached light cores and beacons; it never changes the scene itself. A directional
// light or spotlight needs a direction, so OK stays disabled while the direction is zero.

#include "ui_CreateLightDialog.h"

#include "OSGLight.h"
#include "OSGNode.h"

#include <QDialog>

class CreateLightDialog : public QDialog, public Ui_CreateLightDialog
{
    Q_OBJECT

public:
    explicit CreateLightDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Fills the fields from the light and its beacon; false (logged) for a null light.
    bool loadValuesFromLightnode(OSG::LightRecPtr light);
    // A new light of the checked type from the current fields, without beacon; null (logged) when
    // the type needs a direction and the direction is zero.
    OSG::LightRecPtr createLightCore() const;
    // A new unnamed node with a transform core holding the position and rotation of the fields.
    OSG::NodeRecPtr createBeacon() const;

    // "DirectionalLight", "PointLight" or "SpotLight", after the checked radio button.
    std::string lightTypeName() const;
    // Whether the fields describe a light that can be made.
    bool hasValidDirection() const;

public slots:
    virtual void update();
    void accept() override;

private slots:
    void updateAcceptance();
};
