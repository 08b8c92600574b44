#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QWidget>

// Checks that a window shows every text whole: each visible label, button and group title has
// room for its text at the widget's own font, and no such widget is cut off by the widgets it
// sits in. Each finding names the widget and says what does not fit.
namespace text_fits {

// `font` made `factor` times as large, whether it is sized in points or in pixels.
inline QFont Scaled(QFont font, double factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(static_cast<int>(font.pixelSize() * factor + 0.5));
    return font;
}

// Makes the application's font `factor` times as large for its lifetime, as a desktop's text
// scaling does, for the windows made meanwhile.
class ScaledApplicationFont {
public:
    explicit ScaledApplicationFont(double factor) : m_saved(QApplication::font())
    {
        QApplication::setFont(Scaled(m_saved, factor));
    }
    ~ScaledApplicationFont() { QApplication::setFont(m_saved); }
    ScaledApplicationFont(const ScaledApplicationFont&) = delete;
    ScaledApplicationFont& operator=(const ScaledApplicationFont&) = delete;

private:
    QFont m_saved;
};

// Makes the font of every widget inside `window` `factor` times as large, fonts the window
// chose itself included.
inline void ScaleFonts(QWidget& window, double factor)
{
    for (QWidget* widget : window.findChildren<QWidget*>())
        widget->setFont(Scaled(widget->font(), factor));
}

inline std::string Name(const QWidget& widget, const QString& text)
{
    const QString name = widget.objectName().isEmpty()
                             ? QString::fromLatin1(widget.metaObject()->className())
                             : widget.objectName();
    return name.toStdString() + " \"" + text.toStdString() + "\"";
}

// Room the label's text has: its contents less the margin and indent the label keeps.
inline int LabelRoom(const QLabel& label)
{
    const int indent = label.indent() > 0 ? label.indent() : 0;
    return label.contentsRect().width() - 2 * label.margin() - indent;
}

inline void CheckLabel(const QLabel& label, std::vector<std::string>& findings)
{
    const QString text = label.text();
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(label.font());
    const int room = LabelRoom(label);
    if (label.wordWrap()) {
        // A wrapped text needs room for its longest word and for all its lines.
        for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > room)
                findings.push_back(Name(label, text) + ": the word \"" + word.toStdString() +
                                   "\" is wider than the label");
        if (label.heightForWidth(label.width()) > label.height())
            findings.push_back(Name(label, text) + ": its lines need " +
                               std::to_string(label.heightForWidth(label.width())) +
                               " pixels of height, it has " + std::to_string(label.height()));
        return;
    }
    if (metrics.horizontalAdvance(text) > room)
        findings.push_back(Name(label, text) + ": needs " +
                           std::to_string(metrics.horizontalAdvance(text)) +
                           " pixels of width, has " + std::to_string(room));
    if (metrics.height() > label.contentsRect().height())
        findings.push_back(Name(label, text) + ": needs " + std::to_string(metrics.height()) +
                           " pixels of height, has " +
                           std::to_string(label.contentsRect().height()));
}

inline void CheckButton(const QAbstractButton& button, std::vector<std::string>& findings)
{
    const QString text = button.text();
    if (text.isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = text;
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QRadioButton*>(&button) != nullptr)
        contents = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QCheckBox*>(&button) != nullptr)
        contents = QStyle::SE_CheckBoxContents;
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    const QFontMetrics metrics(button.font());
    const int needed = metrics.horizontalAdvance(QString(text).remove('&'));
    if (needed > room.width())
        findings.push_back(Name(button, text) + ": needs " + std::to_string(needed) +
                           " pixels of width, has " + std::to_string(room.width()));
    if (metrics.height() > room.height())
        findings.push_back(Name(button, text) + ": needs " + std::to_string(metrics.height()) +
                           " pixels of height, has " + std::to_string(room.height()));
}

inline void CheckGroupTitle(const QGroupBox& group, std::vector<std::string>& findings)
{
    if (group.title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = group.alignment();
    // The style sizes the title's rectangle from the text itself; it must lie inside the box.
    const QRect title = group.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxLabel, &group);
    if (!group.rect().contains(title))
        findings.push_back(Name(group, group.title()) + ": its title reaches beyond the box");
}

// True when the whole of `widget` lies inside each widget it sits in, up to `window`.
inline bool WhollyInside(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* outer = widget.parentWidget(); outer != nullptr;
         outer = outer->parentWidget()) {
        const QRect inOuter(widget.mapTo(outer, QPoint(0, 0)), widget.size());
        if (!outer->rect().contains(inOuter))
            return false;
        if (outer == &window)
            break;
    }
    return true;
}

// The texts of `window` that are not shown whole; empty when all fit.
inline std::vector<std::string> ClippedTexts(const QWidget& window)
{
    std::vector<std::string> findings;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            CheckLabel(*label, findings);
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            CheckButton(*button, findings);
            text = button->text();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            CheckGroupTitle(*group, findings);
            text = group->title();
        } else {
            continue;
        }
        if (!text.isEmpty() && !WhollyInside(*widget, window))
            findings.push_back(Name(*widget, text) + ": cut off by the widget it sits in");
    }
    return findings;
}

// The box around the light text drawn into the left `share` of a dark blue picture (its red
// channel stays near zero elsewhere), in the picture's pixels; empty when there is none.
inline QRect LightTextArea(const QImage& picture, double share)
{
    QRect area;
    const int columns = static_cast<int>(picture.width() * share);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < columns; ++x)
            if (qRed(picture.pixel(x, y)) > 60)
                area |= QRect(x, y, 1, 1);
    return area;
}

// The names of the visible labels of `window` that overlap `area` (in `window`'s
// coordinates) or each other.
inline std::vector<std::string> OverlappingLabels(const QWidget& window, const QRect& area)
{
    std::vector<std::string> findings;
    std::vector<std::pair<const QLabel*, QRect>> shown;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window) && !label->text().isEmpty())
            shown.emplace_back(label, QRect(label->mapTo(&window, QPoint(0, 0)), label->size()));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].second.intersects(area))
            findings.push_back(Name(*shown[i].first, shown[i].first->text()) +
                               ": lies on the picture's text");
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i].second.intersects(shown[j].second))
                findings.push_back(Name(*shown[i].first, shown[i].first->text()) + ": lies on " +
                                   Name(*shown[j].first, shown[j].first->text()));
    }
    return findings;
}

} // namespace text_fits
