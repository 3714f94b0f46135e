#pragma once
// The viewer's program options (group "OSG viewer options", keys "osg_viewer."), the axis codes two
// of them name, the records the settings file gives (cluster settings, stereo mode), and the
// write-back of changed options into the kernel's parsed options, so that only values that differ
// from their defaults reach "config.ini".

#include "OSGVector.h"

#include <boost/any.hpp>
#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ViewerOption {
constexpr const char* Headlight = "osg_viewer.headlight";
constexpr const char* CameraType = "osg_viewer.camera_type";
constexpr const char* Near = "osg_viewer.near";
constexpr const char* Far = "osg_viewer.far";
constexpr const char* Fov = "osg_viewer.perspective.fov";
constexpr const char* HorizontalSize = "osg_viewer.orthographic.horizontal_size";
constexpr const char* VerticalSize = "osg_viewer.orthographic.vertical_size";
constexpr const char* ForwardAxis = "osg_viewer.forwardAxis";
constexpr const char* UpAxis = "osg_viewer.upAxis";
constexpr const char* DefaultView = "osg_viewer.defaultView";
} // namespace ViewerOption

// Adds the ten viewer keys with their defaults to a group made with the caption
// "OSG viewer options" (viewerOptionsCaption).
constexpr const char* viewerOptionsCaption = "OSG viewer options";
boost::program_options::options_description& createViewerOptions(boost::program_options::options_description& options);

// Axis codes: 1, 2, 3 for +X, +Y, +Z; -1, -2, -3 for the negative axes.
// Exact whole-string match of "X_POS", "x", "X", "1" and so on; any other text gives 1.
int stringToAxis(const std::string& text);
// "X_POS" .. "Z_NEG"; "X_POS" for any other code.
std::string axisToString(int axis);
// The unit vector of the axis; the zero vector for a code outside -3..3 or 0.
OSG::Vec3f axisToVector(int axis);

enum StereoMode : int
{
    STEREO_NONE = 0,
    STEREO_SIDE_BY_SIDE_LR = 1,
    STEREO_SIDE_BY_SIDE_RL = 2,
    STEREO_QUAD_BUFFER = 3,
};

// Cluster rendering as "settings.txt" configures it; mode 1 is a multi-display-window client.
struct ClusterSettings
{
    std::int32_t mode = 0;
    std::string connectionType = "SockPipeline";
    std::string serviceAddress;
    std::uint32_t servicePort = 8437;
    std::string connectionInterface;
    std::vector<std::string> servers;
};

// Replaces the option's entry by the value, marked as defaulted when it equals `defaultValue`.
template <class T>
void writeOptionBack(boost::program_options::variables_map& options, const std::string& key, const T& value,
                     const T& defaultValue)
{
    static_cast<std::map<std::string, boost::program_options::variable_value>&>(options)[key] =
        boost::program_options::variable_value(boost::any(value), value == defaultValue);
}

// True with the option's value when it exists and holds a T; false otherwise, with an ERROR naming
// the key when it holds another type (a host that declared it differently), so the caller keeps
// its default.
template <class T>
bool readOption(const boost::program_options::variables_map& options, const std::string& key, T& value);
