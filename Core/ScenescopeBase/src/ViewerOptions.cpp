/*
 * Declares the viewer's options with their defaults, converts axis codes to text, back and to
 * vectors, and reads parsed options by type. Both text conversions search one table, so an axis
 * default written by axisToString is read back by stringToAxis as the same code.
 */
#include "ViewerOptions.h"

#include "Logger.h"

#include <array>

namespace po = boost::program_options;

po::options_description& createViewerOptions(po::options_description& options)
{
    // The type given to po::value is the type stored: the default 1000 is kept as a double, so
    // only readOption<double> finds it.
    options.add_options()                                                                            //
        (ViewerOption::Headlight, po::value<bool>()->default_value(true), "enable camera headlight") //
        (ViewerOption::CameraType, po::value<std::string>()->default_value("perspective"),
         "camera type (perspective or orthographic)")                                                   //
        (ViewerOption::Near, po::value<double>()->default_value(0.01), "camera near plane")             //
        (ViewerOption::Far, po::value<double>()->default_value(1000), "camera far plane")               //
        (ViewerOption::Fov, po::value<double>()->default_value(45), "perspective camera field of view") //
        (ViewerOption::HorizontalSize, po::value<double>()->default_value(1),
         "orthographic camera horizontal size") //
        (ViewerOption::VerticalSize, po::value<double>()->default_value(1),
         "orthographic camera vertical size") //
        (ViewerOption::ForwardAxis, po::value<std::string>()->default_value(axisToString(-3)),
         "forward axis (Z_NEG, Y_NEG, X_NEG, X_POS, Y_POS, Z_POS)") //
        (ViewerOption::UpAxis, po::value<std::string>()->default_value(axisToString(2)),
         "up axis (Z_NEG, Y_NEG, X_NEG, X_POS, Y_POS, Z_POS)") //
        (ViewerOption::DefaultView, po::value<std::string>()->default_value("0 0 -1"),
         "default view direction as string 'x y z'");
    return options;
}

namespace {

struct AxisName
{
    int code;
    std::array<const char*, 4> texts; // the name first
};

// The first text of a row is the one written out, while all four are accepted as input: -3 gives
// Z_NEG, and Z_NEG, -z, -Z and -3 all give -3.
const std::array<AxisName, 6> axisNames = {{
    {1, {"X_POS", "x", "X", "1"}},
    {2, {"Y_POS", "y", "Y", "2"}},
    {3, {"Z_POS", "z", "Z", "3"}},
    {-1, {"X_NEG", "-x", "-X", "-1"}},
    {-2, {"Y_NEG", "-y", "-Y", "-2"}},
    {-3, {"Z_NEG", "-z", "-Z", "-3"}},
}};

} // namespace

int stringToAxis(const std::string& text)
{
    for (const AxisName& axis : axisNames)
        for (const char* name : axis.texts)
            if (text == name)
                return axis.code;
    return 1;
}

std::string axisToString(int axis)
{
    for (const AxisName& name : axisNames)
        if (name.code == axis)
            return name.texts[0];
    return "X_POS";
}

OSG::Vec3f axisToVector(int axis)
{
    OSG::Vec3f vector(0.f, 0.f, 0.f);
    // The component index is the code's magnitude less one: -3 sets component 2 to -1, giving (0,
    // 0, -1).
    if (axis >= 1 && axis <= 3)
        vector[axis - 1] = 1.f;
    else if (axis <= -1 && axis >= -3)
        vector[-axis - 1] = -1.f;
    return vector;
}

template <class T>
bool readOption(const po::variables_map& options, const std::string& key, T& value)
{
    const auto entry = options.find(key);
    if (entry == options.end() || entry->second.empty())
        return false;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. It needs the
    // exact type, so a stored int or float is not converted to double, and value stays untouched.
    const T* stored = boost::any_cast<T>(&entry->second.value());
    if (!stored) {
        VLOG_ERROR << "The option " << key << " holds a value of another type; its default stays.";
        return false;
    }
    value = *stored;
    return true;
}

// The template's body is visible in this source file only, so a type that callers elsewhere use
// needs its instantiation here, or the program fails to link.
template bool readOption<bool>(const po::variables_map&, const std::string&, bool&);
template bool readOption<double>(const po::variables_map&, const std::string&, double&);
template bool readOption<std::string>(const po::variables_map&, const std::string&, std::string&);
