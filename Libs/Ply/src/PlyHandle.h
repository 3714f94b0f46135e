// What a PLY handle holds: the source, the parsed header, the registered callbacks and the
// argument handed to them.
#pragma once

#include "PlyParser.h"
#include "PlySource.h"
#include "PlyTypes.h"

#include <string>
#include <string_view>
#include <vector>

struct t_ply_property_
{
    std::string name;
    e_ply_type type = PLY_FLOAT;
    e_ply_type lengthType = PLY_FLOAT;
    e_ply_type valueType = PLY_FLOAT;
    p_ply_read_cb readCb = nullptr;
    void* pdata = nullptr;
    long idata = 0;
};

struct t_ply_element_
{
    std::string name;
    long ninstances = 0;
    std::vector<t_ply_property_> properties;
    // Set when the element is read as whole records (binary bodies only).
    p_ply_records_cb recordsCb = nullptr;
    void* recordsPdata = nullptr;
    long recordsIdata = 0;
};

struct t_ply_
{
    enum class Stage
    {
        Opened,
        HeaderRead,
        BodyRead,
        Failed
    };

    std::string name;
    p_ply_error_cb errorCb = nullptr;
    long idata = 0;
    void* pdata = nullptr;

    Ply::Source source;
    e_ply_format format = PLY_FORMAT_ASCII;
    Stage stage = Stage::Opened;

    std::vector<std::string> comments;
    std::vector<std::string> objInfos;
    std::size_t commentCursor = 0; // position after the last comment handed out
    std::size_t objInfoCursor = 0;
    std::vector<t_ply_element_> elements;
    t_ply_argument_ argument;

    // Hands the message, prefixed with the file name, to the error callback (or standard error).
    void error(const std::string& message);
};

namespace Ply {

// Quotes text from the file for a message: bounded in length, control characters replaced.
std::string quoted(std::string_view text);

// Header and body readers; each reports its own errors and returns false on failure.
bool readHeader(t_ply_& ply);
bool readBody(t_ply_& ply);

// The bytes of one binary instance of an element whose properties are all scalars, when it takes at
// most half the read buffer (so that whole instances can be handed out of it); else 0.
std::size_t fixedRecordSize(const t_ply_& ply, const t_ply_element_& element);

} // namespace Ply
