/*
 * Runs GLSL text through glslang, either parsing it into a syntax tree or only preprocessing it
 * into text. A ShaderFrontEndText owns its glslang shader through Data, so the tree it hands out
 * must not be used after the object is gone. Both routes call initialise() before they create a
 * shader, and they share one default version and profile.
 */
#include "OSGShaderFrontEnd.h"

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <mutex>

namespace OSG
{

namespace
{

void initialise()
{
    // Threads that arrive together wait here until the first has finished the set-up.
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

EShLanguage languageOf(ShaderStage stage)
{
    switch(stage)
    {
    case ShaderStage::Vertex:
        return EShLangVertex;
    case ShaderStage::Geometry:
        return EShLangGeometry;
    default:
        return EShLangFragment;
    }
}

// A text without "#version" is GLSL 1.10, as the driver takes it; the profile is the one the
// text names, compatibility where it names none.
constexpr int      DefaultVersion = 110;
constexpr EProfile DefaultProfile = ENoProfile;

// Includes are not part of the programs this reads: the driver offers none.
class NoIncludes : public glslang::TShader::Includer
{
  public:
    // The base class's include lookups return null, so there is no result to free.
    void releaseInclude(IncludeResult*) override {}
};

} // namespace

struct ShaderFrontEndText::Data
{
    explicit Data(ShaderStage stage) : shader(languageOf(stage)) {}

    glslang::TShader shader;
    bool             parsed = false;
};

ShaderFrontEndText::ShaderFrontEndText(const std::string& text, ShaderStage stage)
{
    initialise();
    _d                = std::make_unique<Data>(stage);
    const char* chars = text.c_str();
    const int   size  = static_cast<int>(text.size());
    // glslang keeps these pointers instead of copying the text, so they must stay valid until
    // parse() has run.
    _d->shader.setStringsWithLengths(&chars, &size, 1);
    _d->parsed = _d->shader.parse(GetDefaultResources(), DefaultVersion, DefaultProfile, false, false, EShMsgDefault);
}

ShaderFrontEndText::~ShaderFrontEndText() = default;

bool ShaderFrontEndText::parsed() const
{
    return _d->parsed;
}

TIntermNode* ShaderFrontEndText::tree() const
{
    // A failed parse gives null, even if glslang built part of a tree.
    if(!_d->parsed || _d->shader.getIntermediate() == nullptr)
        return nullptr;
    return _d->shader.getIntermediate()->getTreeRoot();
}

std::string ShaderFrontEndText::log() const
{
    return _d->shader.getInfoLog();
}

std::string shaderVersionLine(const std::string& text)
{
    // A longer line than any version names is no version.
    const std::size_t MostCharacters = 256;
    const std::size_t at             = text.find_first_not_of(" \t\r\n\v\f");
    // Only white space may come before the "#"; a text that opens with a comment yields an empty
    // string.
    if(at == std::string::npos || text[at] != '#')
        return std::string();
    // One character beyond the limit, so that a line of exactly 256 still shows its line end; a
    // longer one has none in head and is refused below.
    const std::string head = text.substr(at, MostCharacters + 1);
    const std::size_t word = head.find_first_not_of(" \t", 1);
    const std::size_t end  = head.find_first_of("\r\n");
    // Blanks after "#" are allowed: "# version 120" followed by a line end is returned as it
    // stands, without the line end.
    if(word == std::string::npos || head.compare(word, 7, "version") != 0 || end == std::string::npos)
        return std::string();
    return head.substr(0, end);
}

void prepareShaderFrontEnd(const std::string& versionLine, ShaderStage stage)
{
    // glslang builds its built-in symbols at the first parse for a version and stage and keeps
    // them, so this discarded parse spares later ones that cost.
    const ShaderFrontEndText first(versionLine + "\nvoid main() {}\n", stage);
}

bool preprocessShaderText(const std::string& text, ShaderStage stage, std::string& out, std::string& log)
{
    initialise();
    glslang::TShader shader(languageOf(stage));
    const char*      chars = text.c_str();
    const int        size  = static_cast<int>(text.size());
    shader.setStringsWithLengths(&chars, &size, 1);
    NoIncludes includes;
    const bool done = shader.preprocess(GetDefaultResources(), DefaultVersion, DefaultProfile, false, false,
                                        EShMsgOnlyPreprocessor, &out, includes);
    // Taken on success and failure alike, since warnings may come with a good result.
    log             = shader.getInfoLog();
    return done;
}

} // namespace OSG
