#pragma once
// A program folder of the upgrader in a temporary folder, its serial ports named through
// the Ports file to pseudo-terminals served by the panel and boot-loader simulators, and
// the window with its messages and file dialog recorded.
#include "BootFixture.h"
#include "BootLoaderSimulator.h"
#include "Catalogo.h"
#include "MainForm.h"
#include "PanelSimulator.h"
#include "ProjectFixtures.h"
#include "PtyLink.h"
#include "VrConf.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QUuid>

#include <memory>

namespace flashor::test {

inline constexpr int kPanelPort = 1; // COM1: the panel for Read firmware
inline constexpr int kBootPort = 2;  // COM2: the panel's boot loader
inline constexpr int kSoloUnFallo = 20000; // ms: a wait for a reply that comes

struct CatalogueRow {
    QString language;
    int active;
    QString oneLoop, twoLoop, repeater;
};

inline bool makeCatalogue(const QString &path, const QList<CatalogueRow> &rows)
{
    QFile::remove(path);
    const QString name = QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("CREATE TABLE FirmwareFiles (language TEXT, active INTEGER, "
                                         "OneLoopPanel TEXT, TwoLoopPanel TEXT, Repeater230 TEXT)"));
        for (const CatalogueRow &r : rows) {
            ok = ok && q.prepare(QStringLiteral("INSERT INTO FirmwareFiles VALUES (?, ?, ?, ?, ?)"));
            q.addBindValue(r.language);
            q.addBindValue(r.active);
            q.addBindValue(r.oneLoop.isNull() ? QVariant() : QVariant(r.oneLoop));
            q.addBindValue(r.twoLoop.isNull() ? QVariant() : QVariant(r.twoLoop));
            q.addBindValue(r.repeater.isNull() ? QVariant() : QVariant(r.repeater));
            ok = ok && q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

struct WizardFixture {
    QTemporaryDir config;
    QTemporaryDir folder;
    varnel::PtyLink panelPty;
    varnel::PtyLink bootPty;
    varnel::sim::PanelSimulator panel;
    varnel::sim::BootLoaderSimulator loader;
    QList<int> messages;
    QStringList details;
    QList<std::optional<QString>> dialogAnswers; // the file dialog's next answers
    QStringList dialogFolders;
    QByteArray image = pattern(0x8000 + 600, 21);
    std::unique_ptr<MainForm> form;

    explicit WizardFixture(bool complete = true)
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QSettings ports(config.path() + "/Varnel/Ports.ini", QSettings::IniFormat);
        ports.setValue(QStringLiteral("COM%1").arg(kPanelPort), panelPty.slavePath());
        ports.setValue(QStringLiteral("COM%1").arg(kBootPort), bootPty.slavePath());
        ports.sync();
        panel.attach(&panelPty);
        loader.attach(&bootPty);
        if (complete) {
            QDir(folder.path()).mkdir("Releases");
            write("Releases/ENG700.cde", image);
            write("Releases/ITA700.cde", pattern(0x8000 + 200, 22));
            write(QLatin1String(kArchivoKernel), kernelFile(pattern(300, 23)));
            varnel::fixtures::copyTemplate(folder.filePath(QLatin1String(kPlantilla)));
            makeCatalogue(folder.filePath(QLatin1String(kArchivoCatalogo)),
                          {{"ENG", 1, "ENG700.cde", "ENG701.cde", ""},
                           {"DAN", 0, "DAN700.cde", "", ""},
                           {"ITA", 1, "ITA700.cde", "", "../escape.cde"}});
        }
    }
    ~WizardFixture()
    {
        form.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }

    void write(const QString &name, const QByteArray &content) const
    {
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            throw std::runtime_error("cannot write a test file");
    }

    MainForm &make()
    {
        form = std::make_unique<MainForm>(folder.path());
        form->mostrar = [this](int id, const QString &detail) {
            messages.append(id);
            details.append(detail);
        };
        form->elegirArchivo = [this](const QString &start) -> std::optional<QString> {
            dialogFolders.append(start);
            return dialogAnswers.isEmpty() ? std::nullopt : dialogAnswers.takeFirst();
        };
        // The simulators answer over pseudo-terminals, through the kernel: the waits for
        // their replies are bounds only a fault reaches. A case whose panel is silent shortens
        // them itself.
        form->VrConfig().setTiempos({kSoloUnFallo, kSoloUnFallo, kSoloUnFallo, kSoloUnFallo});
        form->flow().flash().setTiempoRespuesta(kSoloUnFallo);
        return *form;
    }
    // Made and loaded; false when the load ended the program.
    bool start()
    {
        make();
        const bool ok = form->cargar();
        if (ok)
            form->show();
        return ok;
    }

    template <typename T> T *child(const char *name) const { return form->findChild<T *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    void click(const char *name) const { button(name)->click(); }
    int page() const { return form->findChild<QStackedWidget *>("MainTab")->currentIndex(); }
    bool enabled(const char *name) const { return button(name)->isEnabled(); }
    void choose(const char *list, int index) const
    {
        QComboBox *box = child<QComboBox>(list);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void choosePort(int number) const { child<QComboBox>("COMs")->setCurrentIndex(number - 1); }
    // From the access code to page 3 on the boot loader's port.
    void toChoice()
    {
        child<QLineEdit>("Password")->setText("3517");
        click("ContinueBtn");
        choosePort(kBootPort);
        click("ContinueBtn");
    }
    // The 1-loop panel in English, from the catalogue.
    void pickEnglish() const
    {
        choose("FirePanelModel", 0);
        choose("Language", 0);
    }
};

} // namespace flashor::test
