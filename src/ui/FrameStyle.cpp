#include "FrameStyle.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

FrameStyle::FrameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void FrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // Fusion strokes this frame through pixel centres, so at 125 % and above the scaled line
    // falls short of the widget's last device row and column: the list's bottom and right edges
    // vanish. Filled edges cover whole device pixels at any scale and match the stroke at 100 %.
    if (element == PE_Frame && qobject_cast<const QAbstractScrollArea*>(widget) != nullptr) {
        // Fusion's own frame colour: its outline (the window colour darkened) a shade lighter.
        const QColor colour = option->palette.window().color().darker(140).lighter(108);
        const QRect r = option->rect;
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
