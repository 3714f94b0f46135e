#include "OSGShaderProgramNames.h"

#include "OSGChunkMaterial.h"
#include "OSGGeometry.h"
#include "OSGGLDebug.h"
#include "OSGLog.h"
#include "OSGName.h"
#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGSimpleSHLChunk.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OSG
{

namespace
{

// A file a shader's text was read from, and what that text was (its length and hash).
struct ReadFrom
{
    std::string path;
    std::size_t size = 0;
    std::size_t hash = 0;
};

std::map<std::pair<const FieldContainer*, UInt32>, ReadFrom>& readFiles()
{
    static std::map<std::pair<const FieldContainer*, UInt32>, ReadFrom> files;
    return files;
}

// The file `text` of `holder` was read from, or empty.
std::string fileOf(const FieldContainer* holder, UInt32 type, const std::string& text)
{
    const auto found = readFiles().find(std::make_pair(holder, type));
    if(found == readFiles().end() || found->second.size != text.size() ||
       found->second.hash != std::hash<std::string>()(text))
        return std::string();
    return found->second.path;
}

// Whether `line` (from its first printing character) is a #version, #define or #extension
// directive: programs of one kind share them (every shipped deferred program begins with
// "#version 120" and the same #extension line), and a stage writes them ahead of a file's text.
bool isSharedDirective(const std::string& line)
{
    if(line.empty() || line[0] != '#')
        return false;
    const std::size_t word = line.find_first_not_of(" \t", 1);
    if(word == std::string::npos)
        return false;
    for(const char* directive : {"version", "define", "extension"})
    {
        const std::size_t length = std::char_traits<char>::length(directive);
        if(line.compare(word, length, directive) == 0 &&
           (line.size() == word + length || line[word + length] == ' ' || line[word + length] == '\t'))
            return true;
    }
    return false;
}

// The first line of `text` that is neither blank nor a #version, #define or #extension directive,
// or empty.
std::string firstTellingLine(const std::string& text)
{
    for(std::size_t at = 0; at < text.size();)
    {
        const std::size_t start = text.find_first_not_of(" \t\r\n", at);
        if(start == std::string::npos)
            break;
        const std::size_t end  = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string line = text.substr(start, end - start);
        if(!isSharedDirective(line))
            return line;
        at = end;
    }
    return std::string();
}

// One shader of a program as the log tells it: who holds its text (with the type a simple chunk
// keeps it under) and the text.
struct HeldText
{
    const FieldContainer* holder;
    UInt32                type;
    const std::string*    text;
};

// The shaders of `chunk` of the stage `type` (GL_VERTEX_SHADER, ...), in the order they are compiled.
std::vector<HeldText> shadersOf(const ShaderProgramChunk* chunk, UInt32 type)
{
    std::vector<HeldText>          held;
    const MFUnrecShaderProgramPtr* list = type == GL_VERTEX_SHADER     ? chunk->getMFVertexShader()
                                          : type == GL_GEOMETRY_SHADER ? chunk->getMFGeometryShader()
                                                                       : chunk->getMFFragmentShader();
    for(UInt32 i = 0; i < list->size(); ++i)
    {
        if(const ShaderProgram* shader = (*list)[i])
            held.push_back(HeldText{shader, 0, &shader->getProgram()});
    }
    if(const auto* shl = dynamic_cast<const SimpleSHLChunk*>(chunk))
    {
        const std::string& text = type == GL_VERTEX_SHADER     ? shl->getVertexProgram()
                                  : type == GL_GEOMETRY_SHADER ? shl->getGeometryProgram()
                                                               : shl->getFragmentProgram();
        held.push_back(HeldText{shl, type, &text});
    }
    return held;
}

// What tells the program apart: its fragment shader's file, else the first line of its fragment
// text past its #version, #define and #extension lines (programs that share a pass-through vertex
// shader, or a stage's directives, differ there), else the vertex shader's, then the geometry
// shader's.
std::string sourceOf(const ShaderProgramChunk* chunk)
{
    const std::pair<UInt32, const char*> stages[] = {
        {GL_FRAGMENT_SHADER, nullptr}, {GL_VERTEX_SHADER, "vertex"}, {GL_GEOMETRY_SHADER, "geometry"}};
    for(const auto& [type, stage] : stages)
    {
        const std::vector<HeldText> held = shadersOf(chunk, type);
        std::string                 line;
        for(const HeldText& shader : held)
        {
            if(shader.text->empty())
                continue;
            const std::string file = fileOf(shader.holder, shader.type, *shader.text);
            // The fragment shader's file keeps the words it always had.
            if(!file.empty())
                return std::string("of the ") + (stage != nullptr ? stage + std::string(" shader ") : "") + "file '" +
                       cutForLog(printableForLog(file), 160) + "'";
            if(line.empty())
                line = firstTellingLine(*shader.text);
        }
        if(!line.empty())
            return std::string("whose ") + (stage != nullptr ? stage : "fragment") + " shader begins '" +
                   cutForLog(printableForLog(line)) + "'";
    }
    return std::string();
}

// The material or stage the program draws for.
std::string ownerOf(const FieldContainer* drawnFor)
{
    if(drawnFor == nullptr)
        return std::string();
    if(const auto* geometry = dynamic_cast<const Geometry*>(drawnFor))
    {
        Material* material = geometry->getMaterial();
        if(material != nullptr && getName(material) != nullptr)
            return "the material '" + cutForLog(printableForLog(getName(material))) + "'";
    }
    return "the " + printableForLog(describeContainer(drawnFor));
}

} // namespace

void noteShaderFile(const FieldContainer* holder, UInt32 type, const std::string& path, const std::string& text)
{
    readFiles()[std::make_pair(holder, type)] = ReadFrom{path, text.size(), std::hash<std::string>()(text)};
}

void forgetShaderFiles(const FieldContainer* holder)
{
    auto& files = readFiles();
    for(auto it = files.lower_bound(std::make_pair(holder, UInt32(0))); it != files.end() && it->first.first == holder;)
        it = files.erase(it);
}

std::string programSourceForLog(const ShaderProgramChunk* chunk, const FieldContainer* drawnFor)
{
    if(chunk == nullptr)
        return std::string();
    const std::string owner  = ownerOf(drawnFor);
    const std::string source = sourceOf(chunk);
    std::string       text;
    if(!owner.empty())
        text = "drawn for " + owner;
    if(!source.empty())
        text += (text.empty() ? "" : ", ") + source;
    return text;
}

} // namespace OSG
