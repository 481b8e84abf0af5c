#include "PasswordReveal.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
QIcon EyeIcon(const QColor& color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.5));
    QPainterPath eye;
    eye.moveTo(3, 16);
    eye.quadTo(16, 3, 29, 16);
    eye.quadTo(16, 29, 3, 16);
    painter.drawPath(eye);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    return QIcon(pixmap);
}
} // namespace

QAction* PasswordReveal::AddTo(QLineEdit* field)
{
    auto* action =
        field->addAction(EyeIcon(field->palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    action->setObjectName(field->objectName() + QStringLiteral("Reveal"));
    action->setCheckable(true);
    action->setToolTip(QStringLiteral("显示密码"));
    QObject::connect(action, &QAction::toggled, field, [field](bool shown) {
        field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    return action;
}
