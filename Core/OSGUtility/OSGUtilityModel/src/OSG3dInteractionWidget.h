#pragma once
// A manipulator hung into a scene model's tools: the plain variant moves and turns a transform with
// arrows, plates and rings; the full variant is a clipping plane tool with a checkered square that
// the user drags and turns, three markers dropped on the scene by picking, and a switch that clips
// the whole scene at the plane. Every gesture is an action of the input mapping. GUI thread only.

#include "ActionDescription.h"
#include "ActionHandler.h"
#include "ConfigFileLocation.h"

#include "OSGClipPlaneChunk.h"
#include "OSGMatrix.h"
#include "OSGNode.h"
#include "OSGQuaternion.h"
#include "OSGSwitch.h"
#include "OSGVector.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HIManager;
class IOSGModel;
class IOSGViewer;

namespace HI {
class InputMapper;
}

namespace OSGU {
class ConstrainedInteractionAccumulation;
class IConstrainedInteraction;
} // namespace OSGU

class OSG3dInteractionWidget : public HI::ActionHandler
{
public:
    enum Action
    {
        Interaction = 0, // continuous: drag the handle under the pointer
        Hover = 1,
        Show = 2,
        EnableGlobalClipping = 3,
        FlipNormal = 4,
        ResetPlane = 5,
        SetPlanePointP = 6,
        SetPlanePointQ = 7,
        SetPlanePointR = 8,
    };

    // Builds the scene under the model's tools node (hidden) and, with a registry and a viewer, an
    // input mapper on the viewer's render view. Throws std::runtime_error when the scene cannot be
    // built (screen-invariant handles without the invariant transform type).
    OSG3dInteractionWidget(IOSGViewer* viewer, HIManager* inputMapperRegistry, const ConfigFileLocation& bindingLocator,
                           const std::string& name, std::shared_ptr<IOSGModel> model, bool full, bool screenInvariant);
    // Takes the widget out of its model, puts the scene's children back where clipping found them,
    // and removes its input mappers (saving their bindings).
    ~OSG3dInteractionWidget() override;
    OSG3dInteractionWidget(const OSG3dInteractionWidget&) = delete;
    OSG3dInteractionWidget& operator=(const OSG3dInteractionWidget&) = delete;

    bool handleAction(int actionId, int x, int y, QEvent* event) override;
    bool startAction(int actionId, int x, int y, QEvent* event) override;
    bool inAction(int actionId, int x, int y, QEvent* event) override;
    bool endAction(int actionId, int x, int y, QEvent* event) override;

    // Moves the widget to the viewer's model (out of the previous one) and its input mapper to the
    // viewer's render view. A null viewer is ignored.
    virtual void setViewer(IOSGViewer* viewer);
    virtual HI::InputMapper* getInputMapper();

    void setVisible(bool show);
    bool isVisible() const;

    OSG::Pnt3f getPlanePointP() const;
    OSG::Pnt3f getPlanePointQ() const;
    OSG::Pnt3f getPlanePointR() const;
    // Shows the marker at the point.
    void setPlanePoint(OSG::Node* marker, const OSG::Pnt3f& point);
    void setPlanePoints(const OSG::Pnt3f& p, const OSG::Pnt3f& q, const OSG::Pnt3f& r);
    void setPlanePointsHidden(bool hide);

    // The plane's pose: the rotation turns (0, 0, 1) into its normal, the translation is its point.
    OSG::Quaternion getRotation() const;
    void setRotation(const OSG::Quaternion& rotation);
    OSG::Vec3f getTranslation() const;
    void setTranslation(const OSG::Pnt3f& point);
    OSG::Matrix getBeaconMatrix() const;
    void setBeaconMatrix(const OSG::Matrix& matrix);

    // The plane square's width and height (full variant); setting them also rebuilds the handles to
    // fit around the square.
    std::pair<float, float> getPlaneSize() const;
    void setPlaneSize(float width, float height);

    void setActionCallback(std::function<void(int)> callback) { m_actionCallback = std::move(callback); }
    void setInteractionCallback(std::function<void()> callback) { m_interactionCallback = std::move(callback); }
    void setInteractionEndCallback(std::function<void()> callback) { m_interactionEndCallback = std::move(callback); }

    // Clips the model's scene at the plane (keeping the normal's side) or stops clipping.
    void setGlobalClipping(bool enable);
    bool isGlobalClippingEnabled() const { return m_clippingEnabled; }
    // Writes the plane into the clip chunk; false while there is none.
    bool updateClipPlane();

    // The parts of the widget's scene.
    OSG::Node* getRootNode() const { return m_rootNode; }
    OSG::Node* getBeaconNode() const { return m_beaconNode; }
    OSG::Node* getScaleNode() const { return m_scaleNode; }
    OSG::Node* getPlaneNode() const { return m_planeNode; }
    OSG::Node* getPlanePointNode(int index) const;
    OSG::ClipPlaneChunk* getClipChunk() const { return m_clipChunk; }
    // The four handles of the full variant: 0 moves along the normal, 1 in the plane, 2 and 3 turn
    // about the plane's x and y axes.
    OSGU::IConstrainedInteraction* getHandle(int index) const;

    // The name of the group that carries the clip chunk over the scene's content.
    static const char* const ClippingGroupName;

protected:
    bool create(bool full);

private:
    void redraw();
    void addHandle(OSGU::IConstrainedInteraction* handle);
    void replaceHandle(OSGU::IConstrainedInteraction*& handle, OSGU::IConstrainedInteraction* replacement);
    OSG::Pnt3f planePoint(OSG::Node* marker, const char* name) const;
    void createInputMapper();
    void removeInputMappers();
    void restoreSceneChildren();

    HIManager* m_inputMapperRegistry;
    IOSGViewer* m_viewer;
    std::shared_ptr<IOSGModel> m_model;
    OSG::SwitchRecPtr m_rootSwitch;
    OSG::NodeRecPtr m_rootNode;
    OSG::NodeRecPtr m_scaleNode;
    OSG::NodeRecPtr m_beaconNode;
    OSG::NodeRecPtr m_planeNode;
    OSG::NodeRecPtr m_pointP;
    OSG::NodeRecPtr m_pointQ;
    OSG::NodeRecPtr m_pointR;
    OSG::ClipPlaneChunkRecPtr m_clipChunk;
    OSG::NodeRecPtr m_clippingGroup; // while clipping is on
    std::unique_ptr<OSGU::ConstrainedInteractionAccumulation> m_interactions;
    std::vector<HI::ActionDescription> m_actions;
    ConfigFileLocation m_bindingLocator;
    HI::InputMapper* m_inputMapper = nullptr;
    std::string m_name;
    bool m_screenInvariant;
    bool m_clippingEnabled = false;
    OSGU::IConstrainedInteraction* m_handleA = nullptr;
    OSGU::IConstrainedInteraction* m_handleB = nullptr;
    OSGU::IConstrainedInteraction* m_handleC = nullptr;
    OSGU::IConstrainedInteraction* m_handleD = nullptr;
    std::function<void()> m_interactionCallback;
    std::function<void()> m_interactionEndCallback;
    std::function<void(int)> m_actionCallback;
};
