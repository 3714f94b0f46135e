#include "OSGNavigator.h"

#include "OSGLog.h"
#include "OSGMatrixUtility.h"
#include "OSGTransform.h"

namespace OSG
{

Navigator::Navigator() : _clickCenter(true), _from(0.f, 0.f, 0.f), _at(0.f, 0.f, -1.f), _up(0.f, 1.f, 0.f) {}

Navigator::~Navigator() = default;

void Navigator::setCameraTransformation(Node* beacon)
{
    _beacon = beacon;
    if(beacon != nullptr && dynamic_cast<Transform*>(beacon->getCore()) == nullptr)
        SWARNING << "Navigator::setCameraTransformation: the beacon has no Transform core; the camera "
                    "will not move."
                 << endLog;
}

bool Navigator::set(const Pnt3f& from, const Pnt3f& at, const Vec3f& up)
{
    Matrix check;
    if(!MatrixLookAt(check, from, at, up))
    {
        SWARNING << "Navigator::set: no camera pose from " << from << " to " << at << " with up " << up << "."
                 << endLog;
        return false;
    }
    _from = from;
    _at   = at;
    _up   = up;
    return true;
}

Matrix Navigator::getMatrix() const
{
    Matrix result;
    MatrixLookAt(result, _from, _at, _up);
    return result;
}

bool Navigator::updateCameraTransformation()
{
    Transform* xform = _beacon != nullptr ? dynamic_cast<Transform*>(_beacon->getCore()) : nullptr;
    if(xform == nullptr)
        return false;
    const Matrix pose = getMatrix();
    // An unchanged pose is not written, so an idle view records no change per frame.
    if(!xform->getMatrix().equals(pose, 0.f))
        xform->setMatrix(pose);
    return true;
}

} // namespace OSG
