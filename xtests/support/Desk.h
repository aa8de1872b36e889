#pragma once
// A scenario's desk: private HOME and XDG folders, the program folder laid out as `./run`
// installs it (under $XDG_DATA_HOME/Varnel, the current folder as `./run` leaves it), and the
// interface language of the case.
#include "Person.h"
#include "ProgramFolder.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace varnel::xtest {

// Set by main: why no X server could be started (empty when one runs).
void setNoDisplayReason(const QString &reason);
// HOME, XDG_* and a private runtime folder for the whole test program, before the application.
void makePrivateHome();

class RealWindowTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override;
    void TearDown() override;

    // "ENG" or "RUS": the `Language` value the programs start with.
    QString language() const { return QString::fromLatin1(GetParam()); }
    const ProgramFolder &programFolder() const { return *folder_; }
    // $XDG_CONFIG_HOME/Varnel: the settings files.
    QString settingsFolder() const;
    // A folder of the desk for the scenario's own files.
    QString scratch() const;
    // For a case that starts a program as a process of its own: the staged `files` (a program
    // and the libraries it loads from its folder), copied into the program folder, executable.
    // False when one could not be copied.
    bool copyStaged(const QStringList &files);
    // Saves `window` as the X server shows it to $VARNEL_GRAB_DIR/<name>_<language>.png when
    // that folder is named.
    void saveGrab(Person &person, QWidget *windowPtr, const QString &name);

private:
    std::unique_ptr<QTemporaryDir> desk_;
    std::unique_ptr<ProgramFolder> folder_;
    QString stage_;
    QString previousFolder_;
};

// Every case of the suite in English and in Russian ("Suite.Case/ENG", "Suite.Case/RUS").
#define VARNEL_IN_EVERY_LANGUAGE(Suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(Languages, Suite, ::testing::Values("ENG", "RUS"),                   \
                             [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); })

} // namespace varnel::xtest
