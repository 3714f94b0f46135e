#pragma once
// What the command factory asks the user: one operation per dialog or file chooser its requests
// open. Each gives the values the user accepted, or nothing when the user cancelled. The scene tree's
// dialogs implement it (each dialog made without parent for the one request, run modally, read by
// its widgets' object names); tests fill it with answers. Values come as the widgets hold them: the
// factory converts them (degrees to radians, counts to 16 bits after a range check) itself.

#include "OSGLight.h"
#include "OSGNode.h"

#include <QString>

#include <map>
#include <optional>
#include <string>

class QObject;

class ICommandFactoryDialogs
{
public:
    // The core-type dialog: the new node's name and the chosen type's name (empty when none is current).
    struct NewNodeValues
    {
        std::string name;
        std::string coreType;
    };
    // The light dialog: the name, the light type name ("DirectionalLight", "PointLight" or "SpotLight")
    // and the light core and beacon it made.
    struct LightValues
    {
        std::string name;
        std::string lightType;
        OSG::LightRecPtr core;
        OSG::NodeRecPtr beacon;
    };
    // The camera dialog's fields; typeIndex 0 is perspective, 1 orthographic.
    struct CameraValues
    {
        std::string name;
        double nearPlane = 0.01;
        double farPlane = 1000.0;
        double orthographicHorizontalSize = 0.0;
        double orthographicVerticalSize = 0.0;
        double orthographicAspect = 1.0;
        double perspectiveFovDegrees = 45.0;
        double perspectiveAspect = 1.0;
        int typeIndex = 0;
    };
    struct PlaneValues
    {
        double xSize = 0, ySize = 0;
        int hor = 0, ver = 0;
    };
    struct BoxValues
    {
        double xSize = 0, ySize = 0, zSize = 0;
        int hor = 0, ver = 0, depth = 0;
    };
    struct ConeValues
    {
        double height = 0, botRadius = 0;
        int sides = 0;
        bool doSide = true, doBottom = true;
    };
    struct CylinderValues
    {
        double height = 0, radius = 0;
        int sides = 0;
        bool doSide = true, doTop = true, doBottom = true;
    };
    struct TorusValues
    {
        double innerRadius = 0, outerRadius = 0;
        int sides = 0, rings = 0;
    };
    struct SphereValues
    {
        double radius = 0;
        int depth = 0;
    };
    // The optimize-geometry dialog: its recurse choice and its option map.
    struct OptimizeValues
    {
        bool recurse = false;
        std::map<std::string, double> options;
    };

    virtual ~ICommandFactoryDialogs() = default;

    virtual std::optional<NewNodeValues> askNewNode() = 0;
    // The light dialog with its own defaults.
    virtual std::optional<LightValues> askNewLight() = 0;
    // The light dialog filled from the light and its beacon, its name field set to `name`.
    virtual std::optional<LightValues> askEditLight(OSG::Light* light, const std::string& name) = 0;
    virtual std::optional<CameraValues> askCamera() = 0;
    virtual std::optional<PlaneValues> askPlane() = 0;
    virtual std::optional<BoxValues> askBox() = 0;
    virtual std::optional<ConeValues> askCone() = 0;
    virtual std::optional<CylinderValues> askCylinder() = 0;
    virtual std::optional<TorusValues> askTorus() = 0;
    virtual std::optional<SphereValues> askSphere() = 0;
    virtual std::optional<OptimizeValues> askOptimize() = 0;
    // A file to open or to save; `requester` is the object that triggered the request (the menu
    // action, or null), from which the chooser may take its parent widget.
    virtual std::optional<std::string> askOpenFileName(QObject* requester, const QString& caption,
                                                       const QString& filter) = 0;
    virtual std::optional<std::string> askSaveFileName(QObject* requester, const QString& caption,
                                                       const QString& filter, const QString& selectedFilter) = 0;
};
