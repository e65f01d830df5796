#pragma once
// A framework image well: its picture without a frame, scaled proportionally up or down
// to fit its bounds and centred in them.
#include "fw/ui/Control.h"

#include <QImage>
#include <QWidget>

namespace fw {

class ImageWell : public QWidget, public Control {
public:
    explicit ImageWell(QWidget* parent);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}
