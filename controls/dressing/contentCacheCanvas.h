#pragma once
// A canvas that shows a still picture: a snapshot image (KIV::copyViewAsCGImage),
// optionally followed by a second one to its right. Windows use it for slide
// transitions: placed exactly over the content that is about to change, it shows the
// snapshot while the real content changes underneath and both slide.
//
// The canvas holds one reference to each image it shows, taken when it is assigned and
// given back when it is replaced, by releaseImages or when the canvas closes. It draws
// each image at its size in points (its pixels converted from the view's backing scale)
// from the canvas's top left, the second one starting where the first one ends, with no
// background, no copy and no buffer of its own.
#include "bridge/FoundationTypes.h"
#include "bridge/nsAppKit.h"
#include "fw/ui/Canvas.h"

class contentCacheCanvas : public fw::Canvas {
    Q_OBJECT

public:
    explicit contentCacheCanvas(QWidget* parent);

    // Gives the images up.
    void Close() override;
    // Draws the held images into their rectangles; the areas are not used.
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    // Drops both images; the rectangles stay as they are.
    virtual void releaseImages();
    // Puts the second image where the first one ends and redraws.
    virtual void updateLayout();

    // No reference is handed to the caller.
    ns::Image* cachedImage() const { return mcachedImage.get(); }
    // Nil empties the first image and leaves its rectangle as it was.
    void setCachedImage(ns::Image* image);
    ns::Image* secondCachedImage() const { return msecondCachedImage.get(); }
    void setSecondCachedImage(ns::Image* image);

    // Where the images are drawn, in points.
    const Foundation::NSRect& imageRect() const { return imageRect_; }
    const Foundation::NSRect& secondImageRect() const { return secondImageRect_; }

protected:
    // The rectangle converted from the view's backing pixels to points.
    virtual Foundation::NSRect convertRectFromBacking(const Foundation::NSRect& rect) const;

private:
    ns::Ref<ns::Image> mcachedImage;
    ns::Ref<ns::Image> msecondCachedImage;
    Foundation::NSRect imageRect_;
    Foundation::NSRect secondImageRect_;
};
