#include "OSGShaderProgramNames.h"

#include "OSGChunkMaterial.h"
#include "OSGGeometry.h"
#include "OSGGLDebug.h"
#include "OSGLog.h"
#include "OSGName.h"
#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGSimpleSHLChunk.h"

#include <functional>
#include <map>
#include <utility>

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

std::string firstLine(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if(start == std::string::npos)
        return std::string();
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// The file of the first shader read from one, else the first line of the first text.
std::string sourceOf(const ShaderProgramChunk* chunk)
{
    std::string line;
    auto        visit = [&line](const FieldContainer* holder, UInt32 type, const std::string& text) {
        if(text.empty())
            return std::string();
        const std::string file = fileOf(holder, type, text);
        if(line.empty())
            line = firstLine(text);
        return file;
    };
    for(const MFUnrecShaderProgramPtr* list :
        {chunk->getMFVertexShader(), chunk->getMFGeometryShader(), chunk->getMFFragmentShader()})
    {
        for(UInt32 i = 0; i < list->size(); ++i)
        {
            const ShaderProgram* shader = (*list)[i];
            if(shader == nullptr)
                continue;
            const std::string file = visit(shader, 0, shader->getProgram());
            if(!file.empty())
                return "of the file '" + cutForLog(printableForLog(file), 160) + "'";
        }
    }
    if(const auto* shl = dynamic_cast<const SimpleSHLChunk*>(chunk))
    {
        const std::pair<UInt32, const std::string*> texts[] = {{GL_VERTEX_SHADER, &shl->getVertexProgram()},
                                                               {GL_GEOMETRY_SHADER, &shl->getGeometryProgram()},
                                                               {GL_FRAGMENT_SHADER, &shl->getFragmentProgram()}};
        for(const auto& [type, text] : texts)
        {
            const std::string file = visit(shl, type, *text);
            if(!file.empty())
                return "of the file '" + cutForLog(printableForLog(file), 160) + "'";
        }
    }
    if(line.empty())
        return std::string();
    return "whose text begins '" + cutForLog(printableForLog(line)) + "'";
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
