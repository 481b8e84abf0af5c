// The program's look: Fusion, with scroll-area frames that stay whole at every display scale.
#pragma once

#include <QProxyStyle>

class FrameStyle : public QProxyStyle
{
public:
    FrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
