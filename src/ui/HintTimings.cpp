#include "HintTimings.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace {

class HintStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintTimings::HintPause;
        if (hint == SH_ToolTip_FallAsleepDelay)
            return HintTimings::HintShortPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Shows each hint for the full display time instead of Qt's length-based default.
class HintDuration : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->toolTip().isEmpty())
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, HintTimings::HintHidePause);
        return true;
    }
};

} // namespace

namespace HintTimings {

void Apply(QApplication& app)
{
    // Wraps the style in use (it takes it over), so that the program's own look stays beneath.
    if (!dynamic_cast<HintStyle*>(app.style()))
        app.setStyle(new HintStyle(app.style()));
    const QString name = QStringLiteral("HintDuration");
    if (!app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        auto* filter = new HintDuration(&app);
        filter->setObjectName(name);
        app.installEventFilter(filter);
    }
}

} // namespace HintTimings
