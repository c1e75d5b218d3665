#pragma once
// Whether a form's texts fit: the form laid out at its designed size, every
// widget whose text needs more room than the layout gives it, and the window
// itself when it has to grow past its designed size or past the screen.

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QImage;
class QObject;
class QWidget;

namespace lxpreview {

struct TFitProblem {
    /// The widget's path from the form ("fMain.tabs"), with the part of it
    /// that does not fit ("fMain.tabs.tab 2").
    QString Path;
    QString Message;
    /// Where to mark it in a picture of the form; empty when it cannot be
    /// seen there (a hidden tab page, an action in a tool bar's overflow).
    QRect Area;
    /// What the problem is about: the widget, the action left out of a tool
    /// bar, or the form itself; and the item of the widget (a tab, a combo
    /// box item, a header section by its logical index), -1 for none.
    const QObject* Subject = nullptr;
    int Item = -1;
    /// The room the text needs and has, in pixels of width (of height when
    /// `Height`); both 0 when the problem is no shortage of pixels.
    int Need = 0, Has = 0;
    bool Height = false;
};

/// Which events laying the form out may deliver.
enum class TSettle {
    /// Every pending event of the program (a tool that shows nothing else).
    All,
    /// Only the events posted to the form's own widgets: never the user's
    /// input, so a program can check while its own windows are worked in.
    FormOnly,
};

/// Shows the form off screen at `designed` and checks it; tab pages and
/// stacked pages are each brought up in turn, then the first state returns.
std::vector<TFitProblem> CheckFit(QWidget* form, QSize designed, QSize screen,
                                  TSettle settle = TSettle::All);

/// A red frame around each problem's area.
void MarkProblems(QImage& picture, const std::vector<TFitProblem>& problems);

} // namespace lxpreview
