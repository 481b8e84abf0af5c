// A button inside a password field that shows what was typed, so that a mistyped password is
// caught before it locks a user out of their own files.
#pragma once

#include <QString>

class QAction;
class QLineEdit;

namespace PasswordReveal {
QAction* AddTo(QLineEdit* field, const QString& name);
}
