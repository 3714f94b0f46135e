/*
 * Shows lines of text and statistics values in the viewport's top-left corner. Element ids and
 * formats are parallel lists that the add and clear methods change together, and getText pairs
 * them by index. draw takes that text, has textImage make or reuse an image of it, and blends the
 * image over the viewport as a textured quad. It needs a current OpenGL context and saves state
 * before drawing to restore it afterwards.
 */
#include "OSGSimpleStatisticsForeground.h"

#include "OSGFieldBounds.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGLog.h"
#include "OSGRenderActionBase.h"
#include "OSGStatisticsFormat.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

namespace
{
// Pixels between the text and the viewport's edges, and around the text in its image.
const Int32  Margin = 4;
const UInt32 Border = 2;
} // namespace

SimpleStatisticsForeground::SimpleStatisticsForeground() = default;

// The face and the text image are not taken over from the source; the copy makes its own when it
// first draws.
SimpleStatisticsForeground::SimpleStatisticsForeground(const SimpleStatisticsForeground& source)
    : Inherited(source), _collector(source._collector)
{}

SimpleStatisticsForeground::~SimpleStatisticsForeground() = default;

void SimpleStatisticsForeground::addElement(StatElemDescBase& desc, const Char8* format)
{
    editMFElementIDs()->push_back(desc.getID());
    // A missing format is stored as an empty string, because skipping it would pair later ids with
    // the wrong formats.
    editMFFormats()->push_back(format != nullptr ? format : "");
    _collector.getElem(desc);
}

void SimpleStatisticsForeground::addElement(Int32 descId, const Char8* format)
{
    StatElemDescBase* desc = StatElemDescBase::getDesc(descId);
    // An unknown id is turned away before either list changes.
    if(desc == nullptr)
    {
        SWARNING << "SimpleStatisticsForeground::addElement: no statistics element with id " << descId << "." << endLog;
        return;
    }
    addElement(*desc, format);
}

void SimpleStatisticsForeground::addText(const Char8* text)
{
    // An id below zero marks a line without an element; getText shows its format as it stands.
    editMFElementIDs()->push_back(-1);
    editMFFormats()->push_back(text != nullptr ? text : "");
}

void SimpleStatisticsForeground::clearElems()
{
    editMFElementIDs()->clear();
    editMFFormats()->clear();
    _collector.clearElems();
}

std::string SimpleStatisticsForeground::getText()
{
    std::string     text;
    const MFInt32&  ids     = *getMFElementIDs();
    const MFString& formats = *getMFFormats();
    // The text image grows with the lines and their length: at most MaxLines lines of
    // MaxLineLength characters are shown.
    const UInt32 count = boundFieldCount(this, "elementIDs", ids.size(), MaxLines);
    for(UInt32 i = 0; i < count; ++i)
    {
        // The lists may differ in length when they are set directly, so an id without a format
        // gets an empty one.
        const std::string format = i < formats.size() ? formats[i] : std::string();
        std::string       line;
        if(ids[i] < 0)
            line = format;
        else if(StatElemDescBase* desc = StatElemDescBase::getDesc(ids[i]))
        {
            bool cut = false;
            line     = formatStatElem(*_collector.getElem(*desc), format, &cut);
            if(cut)
                warnFieldBound(this, "formats", format, "widths and precisions 0.." + std::to_string(MaxFormatDigits),
                               std::to_string(MaxFormatDigits));
        }
        else
            continue;
        // The break is written once there is text before it, so empty entries at the top leave no
        // blank lines.
        if(!text.empty())
            text += '\n';
        text += line;
    }
    // Cut to the lines and their length (a format may hold line breaks of its own).
    std::string shown;
    UInt32      lines = 0;
    std::size_t start = 0;
    while(start <= text.size() && lines < MaxLines)
    {
        std::size_t end = text.find('\n', start);
        if(end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // The dots come on top of the limit, so a cut line is MaxLineLength + 3 characters long.
        if(line.size() > MaxLineLength)
            line = line.substr(0, MaxLineLength) + "...";
        if(lines++ > 0)
            shown += '\n';
        shown += line;
        start = end + 1;
    }
    return shown;
}

TextPixmapFace* SimpleStatisticsForeground::face()
{
    // The font size in pixels: the glyphs and the text image grow with its square.
    const UInt32 size =
        static_cast<UInt32>(std::lround(boundField<Real32>(this, "size", getSize(), 1.f, Real32(MaxFontSize))));
    // A face belongs to one family and one whole pixel size, so a change of either replaces it. A
    // face that could not be made is tried again on the next call, while the warning is given once
    // per object.
    if(_face == nullptr || _faceFamily != getFamily() || _faceSize != size)
    {
        _faceFamily = getFamily();
        _faceSize   = size;
        _image      = nullptr; // drawn with the face before
        _face       = TextPixmapFace::create(_faceFamily, TextFace::STYLE_PLAIN, size);
        if(_face == nullptr && !_faceMissingReported)
        {
            _faceMissingReported = true;
            SWARNING << "SimpleStatisticsForeground::draw: no font for \"" << _faceFamily
                     << "\"; the statistics are not shown." << endLog;
        }
    }
    return _face;
}

// Returns null when there is no text, font, room or budget for an image. The image returned
// belongs to _image, so it can be replaced by a later call.
Image* SimpleStatisticsForeground::textImage(DrawEnv* env, const std::string& text, Int32 width, Int32 height)
{
    TextPixmapFace* tf = text.empty() ? nullptr : face();
    if(tf == nullptr)
        return nullptr;
    // What the viewport shows of an image whose top-left corner lies Margin pixels inside it.
    const Int32 maxWidth  = width - Margin;
    const Int32 maxHeight = height - Margin;
    if(maxWidth <= 0 || maxHeight <= 0)
        return nullptr;
    RenderActionBase* action = env->getAction();
    FrameBudget*      budget = action != nullptr ? &action->getFrameBudget() : nullptr;
    // The room is part of the key because the image is cut to it. A changed font needs no test
    // here: face() ran above and has cleared _image.
    if(_image != nullptr && text == _imageText && maxWidth == _imageMaxWidth && maxHeight == _imageMaxHeight)
    {
        // A reused image is charged as well, since draw uploads its pixels anew each time.
        const UInt64 pixels = UInt64(_image->getWidth()) * UInt64(_image->getHeight());
        return budget == nullptr || budget->charge(this, FrameBudget::TextPixels, pixels) ? _image.get() : nullptr;
    }

    TextLayoutParam param;
    param.setMajorAlignment(TextLayoutParam::ALIGN_BEGIN);
    param.setMinorAlignment(TextLayoutParam::ALIGN_BEGIN);
    TextLayoutResult layout;
    tf->layout(text, param, layout);
    // The image's size before it is made: the text's box with its border and a glyph's
    // overhang, cut to what the viewport shows.
    const Real32 reach  = static_cast<Real32>(2 * Border + tf->getSize());
    // Text bounds of 200 by 30 at font size 16 have a reach of 2 * 2 + 16 = 20, so 220 * 50 =
    // 11000 pixels are charged if the viewport has room.
    const UInt64 pixels = UInt64(std::min(Real32(maxWidth), std::ceil(layout.textBounds[0] + reach))) *
                          UInt64(std::min(Real32(maxHeight), std::ceil(layout.textBounds[1] + reach)));
    // Charged before the image is made, so a refused text costs no drawing. The earlier image and
    // its key stay in place.
    if(budget != nullptr && !budget->charge(this, FrameBudget::TextPixels, pixels))
        return nullptr;
    Vec2f offset;
    _image     = tf->makeImage(layout, offset, Border, static_cast<UInt32>(maxWidth), static_cast<UInt32>(maxHeight));
    _imageText = text;
    _imageMaxWidth  = maxWidth;
    _imageMaxHeight = maxHeight;
    return _image != nullptr && _image->hasData() ? _image.get() : nullptr;
}

void SimpleStatisticsForeground::draw(DrawEnv* pEnv)
{
    if(pEnv == nullptr || !getActive())
        return;
    const std::string text = getText();
    // Recorded before the checks that follow, so it holds the current text even when no image is
    // drawn.
    _drawnText             = text;
    const Int32 width      = pEnv->getPixelWidth();
    const Int32 height     = pEnv->getPixelHeight();
    if(width <= 0 || height <= 0)
        return;
    Image* image = textImage(pEnv, text, width, height);
    if(image == nullptr)
        return;

    // Everything touched here is put back, so the renderer's idea of the state holds.
    GLint program = 0, unpackBuffer = 0;
    // The attribute stacks do not hold the current program, so it is read here and set again at
    // the end.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glUseProgram(0);
    // With an unpack buffer bound, glTexImage2D would take the image's address as an offset into
    // that buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glViewport(pEnv->getPixelLeft(), pEnv->getPixelBottom(), width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel from the viewport's bottom-left corner, so the quad's coordinates
    // below are pixels.
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_RECTANGLE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are read back to back, whatever alignment or row length was set before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The quad has the image's own size in pixels, so each texel meets one pixel and needs no
    // smoothing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->getWidth(), image->getHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->getData());
    // The image's alpha is the glyph coverage; the colour comes from the field.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const Color4f& color = getColor();
    glColor4f(color[0], color[1], color[2], color[3]);

    // The quad hangs from the top: at height 600 an image 50 high spans y from 546 to 596, with
    // its first row at the bottom.
    const Real32 x0 = static_cast<Real32>(Margin);
    const Real32 y1 = static_cast<Real32>(height - Margin);
    const Real32 x1 = x0 + static_cast<Real32>(image->getWidth());
    const Real32 y0 = y1 - static_cast<Real32>(image->getHeight());
    glBegin(GL_QUADS);
    glTexCoord2f(0.f, 0.f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.f, 0.f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.f, 1.f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.f, 1.f);
    glVertex2f(x0, y1);
    glEnd();

    // The texture lives for this one draw, so the object holds no OpenGL name between frames.
    glDeleteTextures(1, &texture);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Attributes are popped after the matrices, because this also brings back the matrix mode that
    // the lines above change.
    glPopClientAttrib();
    glPopAttrib();
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
    glUseProgram(static_cast<GLuint>(program));
}

} // namespace OSG
