#include "StrengthLabel.h"

#include <QCoreApplication>
#include <QLabel>

namespace StrengthLabel {

namespace {

void Paint(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

QColor ColourOf(PasswordStrength::Level level)
{
    switch (level) {
    case PasswordStrength::Level::Weak:
        return QColor(0xc0, 0x00, 0x00);
    case PasswordStrength::Level::Fair:
        return QColor(0xa0, 0x5a, 0x00);
    case PasswordStrength::Level::Strong:
        return QColor(0x00, 0x70, 0x20);
    }
    return {};
}

void Show(QLabel* label, const QString& password, EncryptionMethod method, const QStringList& known)
{
    if (password.isEmpty()) {
        label->clear();
        label->setToolTip({});
        label->setAccessibleDescription({});
        return;
    }
    ShowJudgement(label, PasswordStrength::Judge(password, method, known), method);
}

void ShowJudgement(QLabel* label, const PasswordStrength::Judgement& judgement, EncryptionMethod method,
                   const QString& lead)
{
    label->setText(
        lead + QCoreApplication::translate("StrengthLabel", "强度：%1，%2")
                   .arg(PasswordStrength::LevelName(judgement.level), PasswordStrength::Words(judgement)));
    label->setToolTip(PasswordStrength::Basis(method));
    label->setAccessibleDescription(label->text());
    Paint(label, ColourOf(judgement.level));
}

void ShowWarning(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setToolTip({});
    label->setAccessibleDescription(text);
    Paint(label, ColourOf(PasswordStrength::Level::Weak));
}

} // namespace StrengthLabel
