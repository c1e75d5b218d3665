// lxhello: one window in English or German, built against the installed
// LXStd package. `lxhello --check` switches the language once through the
// languages menu and says whether the window and the text built in code
// followed (exit status 0 when they did).
#include "runtime/uLexivane.h"
#include "runtime/uResourceString.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <cstdio>

// Calling sGreeting() gives this text in the current pack's language. With --check the test
// expects it unchanged in English and as "Hallo aus dem Code" after switching to DEU.lng.
LX_RESOURCESTRING(sGreeting, "Hello from code");

namespace {

class THelloWindow : public QWidget {
public:
    THelloWindow() {
        setObjectName(QStringLiteral("fHello"));
        auto* layout = new QVBoxLayout(this);
        auto* bar = new QMenuBar(this);
        Languages = bar->addMenu(QStringLiteral("Language"));
        Languages->setObjectName(QStringLiteral("menuLanguage"));
        layout->setMenuBar(bar);
        // --check expects "Hello, world" here in English, so the text shown comes from the pack
        // once the form component applies it, not from this line.
        Title = new QLabel(QStringLiteral("Hello"), this);
        Title->setObjectName(QStringLiteral("lblTitle"));
        layout->addWidget(Title);
        Code = new QLabel(this);
        layout->addWidget(Code);

        new lx::TLXForm(this);     // the window's texts from the current pack
        new lx::TLXResource(this); // the texts built in code
        App = new lx::TLXApp(this);
        App->SetPackFolder("\\lang\\");
        App->SetCurrentPack("ENU.lng");
        // Choose looks up the entries this fills in by their object names, mi_lng_ followed by the
        // pack's index in Packs().
        App->SetLanguagesMenuItem(Languages);
        // Without this, the label built in code would keep its old language after a switch while
        // the pack-driven texts changed.
        connect(App, &lx::TXMLIDEApp::AppLangChanged, this, [this] { Refresh(); });
    }

    void Refresh() { Code->setText(sGreeting()); }

    // Matches the pack name without regard to case and triggers the menu entry for it. Example:
    // with Packs() {ENU.lng, DEU.lng}, "deu.lng" matches at i=1 and triggers mi_lng_1. Returns
    // false when no pack matches or no entry has that name.
    bool Choose(const QString& pack) {
        const auto& packs = App->Packs();
        for (std::size_t i = 0; i < packs.size(); ++i)
            if (QString::fromStdString(packs[i]).compare(pack, Qt::CaseInsensitive) == 0)
                if (auto* item =
                        Languages->findChild<QAction*>(QStringLiteral("mi_lng_%1").arg(i))) {
                    item->trigger();
                    return true;
                }
        return false;
    }

    QLabel* Title;
    QLabel* Code;
    QMenu* Languages;
    lx::TLXApp* App;
};

// Runs the event loop five times so that queued work, such as applying a pack after show or after
// a menu switch, finishes before the labels are read.
void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

bool Expect(const char* what, const QString& got, const QString& wanted) {
    const bool ok = got == wanted;
    std::printf("%s %s: \"%s\"%s\n", ok ? "ok  " : "FAIL", what, got.toUtf8().constData(),
                ok ? "" : (" (wanted \"" + wanted + "\")").toUtf8().constData());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    THelloWindow window;
    window.show();
    Settle();
    // Called after Settle so the code text uses whichever pack was applied when the window was
    // first shown.
    window.Refresh();
    if (argc < 2 || QString::fromLocal8Bit(argv[1]) != QStringLiteral("--check"))
        return QApplication::exec();

    // Passes only when the built-in resource is exactly 1024 bytes long; a missing resource fails
    // as well.
    bool ok = QFile(QStringLiteral(":/FORCEDUSEXMLAPP")).size() == 1024;
    std::printf("%s embedded language record\n", ok ? "ok  " : "FAIL");
    // Expect comes before && ok, so every check still runs and prints after an earlier failure.
    ok = Expect("English window", window.Title->text(), QStringLiteral("Hello, world")) && ok;
    ok = Expect("English code text", window.Code->text(), QStringLiteral("Hello from code")) && ok;
    ok = window.Choose(QStringLiteral("DEU.lng")) && ok;
    Settle();
    ok = Expect("German window", window.Title->text(), QStringLiteral("Hallo, Welt")) && ok;
    ok =
        Expect("German code text", window.Code->text(), QStringLiteral("Hallo aus dem Code")) && ok;
    return ok ? 0 : 1;
}
