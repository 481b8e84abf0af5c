#include "PasswordReveal.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// An open eye; struck through while the password is hidden.
QIcon EyeIcon(const QColor& color, bool struck)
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
    if (struck)
        painter.drawLine(QPointF(5, 27), QPointF(27, 5));
    return QIcon(pixmap);
}
} // namespace

QAction* PasswordReveal::AddTo(QLineEdit* field, const QString& name)
{
    const QColor color = field->palette().color(QPalette::Text);
    auto* action = field->addAction(EyeIcon(color, true), QLineEdit::TrailingPosition);
    action->setObjectName(field->objectName() + QStringLiteral("Reveal"));
    action->setCheckable(true);
    action->setText(name); // what a screen reader says of the button
    action->setToolTip(QCoreApplication::translate("PasswordReveal", "显示密码（Alt+V）"));
    // The button takes no focus; the keys reach it from the field.
    action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::toggled, field, [field, action, color](bool shown) {
        field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        action->setIcon(EyeIcon(color, !shown));
        action->setToolTip(shown ? QCoreApplication::translate("PasswordReveal", "隐藏密码（Alt+V）")
                                 : QCoreApplication::translate("PasswordReveal", "显示密码（Alt+V）"));
    });
    return action;
}
