// Rendering statistics as lines of text over a viewport: each line shows an element of
// the foreground's collector through a format (see OSGStatisticsFormat.h) or a plain
// text. The render action fills the collector (setStatCollector(getCollector())); a draw
// shows the text as a textured quad in the top-left corner. The text image is no larger
// than the viewport shows and is made again only when the text, font or viewport changed;
// its pixels are charged to the drawing action's frame budget before each draw.
#pragma once

#include "OSGSimpleStatisticsForegroundBase.h"
#include "OSGStatCollector.h"
#include "OSGTextPixmapFace.h"

#include <string>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING SimpleStatisticsForeground : public SimpleStatisticsForegroundBase
{
  public:
    typedef SimpleStatisticsForegroundBase Inherited;

    // What is shown, whatever the fields hold (the text image grows with each): the font size
    // in pixels (`size`, warned once when outside 1..MaxFontSize), lines (`elementIDs`, and
    // line breaks in formats) and characters per line.
    static constexpr UInt32 MaxFontSize   = 64;
    static constexpr UInt32 MaxLines      = 64;
    static constexpr UInt32 MaxLineLength = 160;

    // A line for the element of `desc` (made in the collector at once); a null or empty
    // format shows the element's description and value.
    void addElement(StatElemDescBase& desc, const Char8* format = nullptr);
    void addElement(Int32 descId, const Char8* format = nullptr);
    // A line of plain text.
    void addText(const Char8* text);
    // Removes every line and the collector's elements.
    void clearElems();

    StatCollector* getCollector() { return &_collector; }

    // The lines as they are drawn now, separated by line breaks (at most MaxLines of
    // MaxLineLength characters).
    std::string getText();
    // The lines of the last draw (empty before the first).
    const std::string& getDrawnText() const { return _drawnText; }
    // The image of the text shown by the last draw (null before the first).
    Image* getTextImage() const { return _image; }

    void draw(DrawEnv* pEnv) override;

  protected:
    friend class FieldContainer;
    friend class SimpleStatisticsForegroundBase;

    SimpleStatisticsForeground();
    SimpleStatisticsForeground(const SimpleStatisticsForeground& source);
    ~SimpleStatisticsForeground() override;

  private:
    // The face for the current family and size (made on first use).
    TextPixmapFace* face();
    // The image of `text` for a viewport of width x height pixels: the one of the last draw
    // when nothing changed, else a new one; null when its pixels do not fit the frame budget.
    Image* textImage(DrawEnv* env, const std::string& text, Int32 width, Int32 height);

    StatCollector        _collector;
    std::string          _drawnText;
    TextPixmapFaceRefPtr _face;
    std::string          _faceFamily;
    UInt32               _faceSize            = 0;
    bool                 _faceMissingReported = false;
    ImageRecPtr          _image;
    std::string          _imageText;
    Int32                _imageMaxWidth  = 0;
    Int32                _imageMaxHeight = 0;
};

} // namespace OSG
