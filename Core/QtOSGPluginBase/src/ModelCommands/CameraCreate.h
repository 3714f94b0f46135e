#pragma once
// Creates a camera with a beacon, undoably: the beacon is a node named after the camera, with a
// transform core, hung under the model's CAMERAS node (under the node given to the command when the
// model has none). The camera keeps its settings (near, far, field of view and aspect for a
// perspective camera, sizes and aspect for an orthographic one) and stays with its beacon in the
// scene through a "CamerasAttachment" when the stage library has registered that type; the command
// holds it besides. Camera and beacon are made once, when the model prepares the command; redo hangs
// the same beacon back and undo takes it out. Values set after that have no effect.

#include "ModelCommand.h"

#include "OSGCamera.h"
#include "OSGNode.h"

#include <string>

namespace MODCMD {

class CameraCreate : public ModelCommand
{
public:
    CameraCreate();

    bool isUndoable() override;
    // Makes camera and beacon; false (logged) when there is nowhere to hang the beacon.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    virtual bool setName(std::string name);
    virtual std::string getName();
    // 1: orthographic; any other value: perspective.
    virtual bool setType(OSG::UInt32 type);
    virtual OSG::UInt32 getType();
    // The node that receives the beacon when the model has no CAMERAS node.
    virtual void setNode(OSG::NodeRecPtr node);
    virtual bool setNear(OSG::Real32 value);
    virtual OSG::Real32 getNear();
    virtual bool setAspect(OSG::Real32 value);
    virtual OSG::Real32 getAspect();
    virtual bool setFar(OSG::Real32 value);
    virtual OSG::Real32 getFar();
    virtual bool setHorizontalSize(OSG::Real32 value);
    virtual OSG::Real32 getHorizontalSize();
    virtual bool setVerticalSize(OSG::Real32 value);
    virtual OSG::Real32 getVerticalSize();
    // Radians.
    virtual bool setFov(OSG::Real32 value);
    virtual OSG::Real32 getFov();

    // The camera and its beacon once made (null before).
    OSG::CameraRecPtr getCamera() const { return m_camera; }
    OSG::NodeRecPtr getBeacon() const { return m_beacon; }

private:
    OSG::CameraRecPtr makeCamera() const;
    // Keeps the camera with its beacon; false when the attachment type is not registered.
    bool attachToBeacon() const;

    std::string m_name = "Create camera";
    OSG::NodeRecPtr m_node;
    OSG::UInt32 m_type = 0;
    OSG::Real32 m_near = 0.001f;
    OSG::Real32 m_far = 10000.0f;
    OSG::Real32 m_aspect = 1.0f;
    OSG::Real32 m_horizontalSize = 128.0f;
    OSG::Real32 m_verticalSize = 128.0f;
    OSG::Real32 m_fov = 0.7854f;

    OSG::CameraRecPtr m_camera;
    OSG::NodeRecPtr m_beacon;
    // The node the beacon hangs under, found when the camera is made.
    OSG::NodeRecPtr m_target;
};

} // namespace MODCMD
