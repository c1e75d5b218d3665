// Opening forms and switching language: Glotrix's components against Qt's own
// way, on the same forms in one process.
//
// The forms are made-up Designer files (bench_runtime_forms.py) compiled by
// uic: a few dozen, from small dialogs to a settings dialog of several hundred
// widgets, with Designer's '_' names and a sub-form. Qt's way takes the texts
// from .qm files (lupdate wrote the .ts, the generator filled in a made-up
// German and French, lrelease compiled them) and every form retranslates on
// QEvent::LanguageChange; Glotrix's way puts a TLXForm on every form and sub-form
// and a TLXApp in the program, with the packs lxpreview made from the same
// forms and translations. Qt's own translations (qtbase) follow the language
// in both ways.
//
// Cases, each the median of several runs, at 1 and 16 copies of the set of
// forms open at once; the runs of the two ways alternate (see Run):
//   load    reading the German pack / QTranslator::load of the German .qm
//   open    creating and showing every form (until the events are processed),
//           German in both ways
//   switch  German -> French -> German ... with every form open: the new
//           translators installed and every form retranslated / SetCurrentPack
// At the end both ways must show the same texts on every widget of every
// form; a difference is printed and the program exits with 1.
#include "bench_forms.h"
#include "bench_subforms.h"

#include "engine/uEngine.h"
#include "engine/uPackImage.h"
#include "runtime/uLexivane.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMetaProperty>
#include <QTabWidget>
#include <QTranslator>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

SubAddress::SubAddress(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    if (!bench::gQtWay)
        (new lx::TLXForm(this))->setObjectName(QStringLiteral("lxForm"));
}

void SubAddress::changeEvent(QEvent* e) {
    if (bench::gQtWay && e->type() == QEvent::LanguageChange)
        ui.retranslateUi(this);
    QWidget::changeEvent(e);
}

namespace {

// A form as a program writes it: uic's class set up in the constructor, and
// either a form component or a retranslation on a change of language.
template <class Ui, class Base> class TForm final : public Base {
public:
    TForm() {
        FUi.setupUi(this);
        if (bench::gQtWay)
            return;
        QWidget* place = this;
        if constexpr (std::is_same_v<Base, QMainWindow>)
            place = this->centralWidget(); // where Designer puts it
        (new lx::TLXForm(place))->setObjectName(QStringLiteral("lxForm"));
    }

protected:
    void changeEvent(QEvent* e) override {
        if (bench::gQtWay && e->type() == QEvent::LanguageChange)
            FUi.retranslateUi(this);
        Base::changeEvent(e);
    }

private:
    Ui FUi;
};

using TFactory = std::function<QWidget*()>;
const std::vector<TFactory>& Factories() {
#define BENCH_FACTORY(Name, Base) [] { return static_cast<QWidget*>(new TForm<Ui::Name, Base>); },
    static const std::vector<TFactory> all{BENCH_FORMS(BENCH_FACTORY)};
#undef BENCH_FACTORY
    return all;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F> double TimeMs(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

using TForms = std::vector<std::unique_ptr<QWidget>>;

Q_NEVER_INLINE TForms OpenAll(int copies) {
    TForms forms;
    for (int c = 0; c < copies; ++c)
        for (const auto& make : Factories()) {
            forms.emplace_back(make());
            forms.back()->show();
        }
    QCoreApplication::processEvents();
    return forms;
}

// Every text a user sees on a form, in a fixed order: the texts of widgets,
// actions and menus, tab titles, combo, list and tree items.
std::vector<QString> TextsOf(QWidget* form) {
    static const char* const kProps[] = {"text",      "title",     "windowTitle",     "toolTip",
                                         "statusTip", "whatsThis", "placeholderText", "suffix",
                                         "prefix"};
    std::vector<QString> out;
    QList<QObject*> all = form->findChildren<QObject*>();
    all.prepend(form);
    for (QObject* o : all) {
        // Qt's internal objects come and go on their own (scroll bars).
        if (qobject_cast<lx::TLXComponent*>(o) || o->objectName().isEmpty() ||
            o->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QString who = o->objectName() + QLatin1Char('.');
        for (const char* p : kProps) {
            const int i = o->metaObject()->indexOfProperty(p);
            if (i >= 0 && o->metaObject()->property(i).metaType().id() == QMetaType::QString)
                out.push_back(who + QLatin1String(p) + QLatin1Char('=') +
                              o->property(p).toString());
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(o))
            for (int k = 0; k < tabs->count(); ++k)
                out.push_back(who + QStringLiteral("tab=") + tabs->tabText(k));
        if (auto* cbx = qobject_cast<QComboBox*>(o))
            for (int k = 0; k < cbx->count(); ++k)
                out.push_back(who + QStringLiteral("item=") + cbx->itemText(k));
        if (auto* lst = qobject_cast<QListWidget*>(o))
            for (int k = 0; k < lst->count(); ++k)
                out.push_back(who + QStringLiteral("item=") + lst->item(k)->text());
        if (auto* tree = qobject_cast<QTreeWidget*>(o))
            for (int k = 0; k < tree->columnCount(); ++k)
                out.push_back(who + QStringLiteral("column=") + tree->headerItem()->text(k));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::vector<QString>> TextsOfAll(const TForms& forms) {
    std::vector<std::vector<QString>> out;
    for (const auto& f : forms)
        out.push_back(TextsOf(f.get()));
    return out;
}

struct TResult {
    double Load = 0;
    double Open[2] = {0, 0};
    double Switch[2] = {0, 0};
    std::vector<std::vector<QString>> Texts[2]; // German, at 1 and 16 copies
};

constexpr int kCopies[2] = {1, 16};
bool gSize[2] = {true, true}; // the sizes run ("--copies N" runs one)
int gRounds[2] = {9, 5};      // rounds of opening and switching per size
// Switches per round, an even number: the forms end in German. The first
// switch of a round meets the other language first on the forms just opened.
int gSwitchRuns = 10;

QString AppDir() {
    return QCoreApplication::applicationDirPath();
}

// Qt's way: the program's .qm and Qt's own translations of each language,
// loaded once; a switch replaces the installed ones, and every form
// retranslates on the LanguageChange Qt then sends.
struct TQtLanguage {
    QTranslator App;
    QTranslator Base;
    bool Load(const char* lang) {
        // Qt's own texts may not be installed: the program's are what counts.
        if (!Base.load(QLocale(QString::fromLatin1(lang)), QStringLiteral("qt"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            std::fprintf(stderr, "bench_runtime: no Qt translations for %s\n", lang);
        return App.load(AppDir() + QStringLiteral("/bench_runtime_data/bench_%1.qm").arg(lang));
    }
    void Install() {
        QCoreApplication::installTranslator(&Base);
        QCoreApplication::installTranslator(&App);
    }
    void Remove() {
        QCoreApplication::removeTranslator(&App);
        QCoreApplication::removeTranslator(&Base);
    }
};

// One way of localising the forms: what is set up before its forms open, and
// one switch of language. The switches are functions of their own, so that a
// profiler can collect them alone (callgrind's --toggle-collect='*SwitchQt*'
// or '*SwitchGlotrix*').
class TWay {
public:
    virtual ~TWay() = default;
    virtual double Load() = 0;
    // Both ways' forms are never open at once: a switch of one would reach
    // the other's windows too.
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual void Switch(bool toFrench) = 0;
    virtual bool QtWay() const = 0;
};

Q_NEVER_INLINE void SwitchQt(TQtLanguage& from, TQtLanguage& to) {
    from.Remove();
    to.Install();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

class TQtWay final : public TWay {
public:
    TQtWay() {
        if (!FDe.Load("de") || !FFr.Load("fr")) {
            std::fprintf(stderr, "bench_runtime: the .qm files are missing\n");
            std::exit(2);
        }
    }
    double Load() override {
        std::vector<double> loads;
        for (int i = 0; i < 21; ++i)
            loads.push_back(TimeMs([] {
                QTranslator t;
                if (!t.load(AppDir() + QStringLiteral("/bench_runtime_data/bench_de.qm")))
                    std::abort();
            }));
        return Median(loads);
    }
    void Enter() override {
        FDe.Install();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
    void Leave() override {
        FDe.Remove();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
    void Switch(bool toFrench) override { SwitchQt(toFrench ? FDe : FFr, toFrench ? FFr : FDe); }
    bool QtWay() const override { return true; }

private:
    TQtLanguage FDe, FFr;
};

Q_NEVER_INLINE void SwitchGlotrix(lx::TLXApp* app, const char* pack) {
    app->SetCurrentPack(pack);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

class TGlotrixWay final : public TWay {
public:
    TGlotrixWay() {
        // The program's main window holds the application component.
        FHost.setObjectName(QStringLiteral("fHost"));
        FApp = new lx::TLXApp(&FHost);
        FApp->setObjectName(QStringLiteral("lxApp"));
        FApp->SetPackFolder("\\lang\\");
        FApp->SetCurrentPack("DEU.lng");
        FApp->EnsureLoaded();
        if (FApp->GetCurrentPack() != "DEU.lng") {
            std::fprintf(stderr, "bench_runtime: the packs are missing\n");
            std::exit(2);
        }
    }
    double Load() override {
        const std::string pack = (AppDir() + QStringLiteral("/lang/DEU.lng")).toStdString();
        // What the application server does with a pack it reads (GetXMLData).
        const auto load = [&pack] {
            auto tree = std::make_unique<lx::TXMLTreeItem>(pack);
            lx::OpenPackCached(*tree, pack);
            tree->SetTreeSeparator('.');
            tree->SetEncoding(lx::TPackEncoding::UTF8);
        };
        // The first load of a pack parses it and writes its compiled image.
        std::remove(lx::PackImagePath(pack).c_str());
        FirstLoad = TimeMs(load);
        std::vector<double> loads;
        for (int i = 0; i < 21; ++i)
            loads.push_back(TimeMs(load));
        return Median(loads);
    }
    // The application component stays, in German, between its rounds.
    void Enter() override {}
    void Leave() override {}
    void Switch(bool toFrench) override { SwitchGlotrix(FApp, toFrench ? "FRA.lng" : "DEU.lng"); }
    bool QtWay() const override { return false; }
    double FirstLoad = 0; // no compiled image yet

private:
    QWidget FHost;
    lx::TLXApp* FApp;
};

// The timed repetitions of both ways alternate, round by round (and which
// way goes first alternates too), so that each ratio compares runs made under
// the same load of the machine. A round opens every form of the size (timed),
// switches a few times with them open (each switch timed) and closes them.
void Run(TWay* qt, TWay* lx, TResult& rq, TResult& rl) {
    TWay* ways[2] = {qt, lx};
    TResult* results[2] = {&rq, &rl};
    for (int w = 0; w < 2; ++w)
        if (ways[w])
            results[w]->Load = ways[w]->Load();
    for (int k = 0; k < 2; ++k) {
        if (!gSize[k])
            continue;
        std::vector<double> opens[2], switches[2];
        for (int round = 0; round < gRounds[k]; ++round) {
            for (int n = 0; n < 2; ++n) {
                const int w = round % 2 ? 1 - n : n;
                TWay* way = ways[w];
                if (!way)
                    continue;
                way->Enter();
                bench::gQtWay = way->QtWay();
                TForms forms;
                opens[w].push_back(TimeMs([&] { forms = OpenAll(kCopies[k]); }));
                for (int i = 0; i < gSwitchRuns; ++i) {
                    switches[w].push_back(TimeMs([&] { way->Switch(i % 2 == 0); }));
                    QCoreApplication::processEvents();
                }
                if (round == gRounds[k] - 1)
                    results[w]->Texts[k] = TextsOfAll(forms);
                forms.clear();
                Settle();
                way->Leave();
            }
        }
        for (int w = 0; w < 2; ++w)
            if (ways[w]) {
                results[w]->Open[k] = Median(opens[w]);
                results[w]->Switch[k] = Median(switches[w]);
            }
    }
}

// The first difference of each form, at most a few in all.
bool SameTexts(const TResult& qt, const TResult& lx) {
    int shown = 0;
    bool same = true;
    for (int k = 0; k < 2; ++k) {
        if (qt.Texts[k].size() != lx.Texts[k].size()) {
            std::printf("different numbers of forms\n");
            return false;
        }
        for (std::size_t f = 0; f < qt.Texts[k].size(); ++f) {
            const auto& a = qt.Texts[k][f];
            const auto& b = lx.Texts[k][f];
            for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
                const QString x = i < a.size() ? a[i] : QStringLiteral("(none)");
                const QString y = i < b.size() ? b[i] : QStringLiteral("(none)");
                if (x == y)
                    continue;
                same = false;
                if (shown++ < 12)
                    std::printf("  form %zu: Qt %s\n          Glotrix %s\n", f,
                                x.toUtf8().constData(), y.toUtf8().constData());
                break;
            }
        }
    }
    return same;
}

int CountTexts(const TResult& r) {
    int n = 0;
    for (const auto& f : r.Texts[0])
        n += static_cast<int>(f.size());
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (!QFileInfo::exists(AppDir() + QStringLiteral("/lang/FRA.lng"))) {
        std::fprintf(stderr, "bench_runtime: no packs beside the program\n");
        return 2;
    }
    // "--only qt" or "--only glotrix" runs one way, "--switches N" switches
    // N times (an even number) in each round, "--rounds N" runs N rounds at
    // each size, "--copies 1" or "--copies 16" runs one size: for a profiler.
    const QStringList args = QCoreApplication::arguments();
    QString only;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--only"))
            only = args[i + 1];
        else if (args[i] == QLatin1String("--switches"))
            gSwitchRuns = std::max(2, args[i + 1].toInt() / 2 * 2);
        else if (args[i] == QLatin1String("--rounds"))
            gRounds[0] = gRounds[1] = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--copies"))
            for (int k = 0; k < 2; ++k)
                gSize[k] = kCopies[k] == args[i + 1].toInt();
    }
    TResult qt, lx;
    double firstLoad = 0;
    {
        std::unique_ptr<TWay> qtWay;
        std::unique_ptr<TGlotrixWay> lxWay;
        if (only != QLatin1String("glotrix"))
            qtWay = std::make_unique<TQtWay>();
        if (only != QLatin1String("qt"))
            lxWay = std::make_unique<TGlotrixWay>();
        Run(qtWay.get(), lxWay.get(), qt, lx);
        if (lxWay)
            firstLoad = lxWay->FirstLoad;
    }
    if (!only.isEmpty() || !gSize[0] || !gSize[1])
        return 0;

    std::printf("bench_runtime: %zu forms and a sub-form, %d texts shown per set\n",
                Factories().size(), CountTexts(qt));
    std::printf("%-28s %12s %12s %8s %8s\n", "case (median, ms)", "Qt", "Glotrix", "ratio", "goal");
    const auto row = [](const char* name, double q, double g, double goal) {
        const double ratio = g / q;
        std::printf("%-28s %12.3f %12.3f %7.2fx %7.2fx %s\n", name, q, g, ratio, goal,
                    ratio <= goal ? "ok" : "MISSED");
        return ratio <= goal;
    };
    bool ok = true;
    ok &= row("load a pack / a .qm", qt.Load, lx.Load, 1.0);
    std::printf("%-28s %12s %12.3f %7.2fx (parse and write the compiled image; not a goal)\n",
                "  first load of the pack", "", firstLoad, firstLoad / qt.Load);
    for (int k = 0; k < 2; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "open all, %d cop%s", kCopies[k],
                      kCopies[k] == 1 ? "y" : "ies");
        ok &= row(name, qt.Open[k], lx.Open[k], 1.1);
        std::snprintf(name, sizeof name, "switch all, %d cop%s", kCopies[k],
                      kCopies[k] == 1 ? "y" : "ies");
        ok &= row(name, qt.Switch[k], lx.Switch[k], 1.0);
    }
    if (!SameTexts(qt, lx)) {
        std::printf("the two ways end with different texts\n");
        return 1;
    }
    std::printf("both ways end with the same texts on every widget\n%s\n",
                ok ? "every goal met" : "some goals missed");
    return 0;
}
