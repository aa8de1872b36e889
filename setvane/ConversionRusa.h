#pragma once
// The Russian interface's transfer copy. The panels show Cyrillic in a character set of their
// own (varnel::PanelCyrillicMap), so a transfer in Russian goes through "TMP.RUS", a copy of the
// working copy in the Config folder: the preparation converts its texts towards the panel
// before a send, and the completion converts back what a receive brought and puts the copy in
// the working copy's place. The control works on the copy with code page 1251, so the panel
// codes travel byte for byte.
#include "ReglasTransfer.h"

namespace setvane {

class ProjectStore;

inline constexpr char kTmpRus[] = "TMP.RUS";

// The copy "TMP.RUS" in the project folder "Config".
QString rutaTmpRus(const ProjectStore &store);

// Text towards the panel and back: each character as its Windows-1251 code (one that code
// page cannot hold counts as "?"), mapped, and back to the character of the resulting code;
// padded with blanks to 20 characters.
QString ACaracteresCentral(const QString &texto);
QString DeCaracteresCentral(const QString &texto);

class ConversionRusa {
public:
    virtual ~ConversionRusa() = default;
    // Runs before the control is given its database; false ends the run before any link opens.
    virtual bool preparar(bool recibir) = 0;
    // Runs after the sequence however it ended, once the control has let go of the copy, with
    // what the run moved; false is reported as an error after the link.
    virtual bool completar(bool recibir, const SeccionesMovidas &movidas) = 0;
};

class CopiaRusa : public ConversionRusa {
public:
    CopiaRusa(ProjectStore &store, const CasillasTransfer &casillas) : store_(store), casillas_(casillas) {}

    // Copies the working copy to TMP.RUS and, for a send, converts its texts of the ticked
    // sections towards the panel.
    bool preparar(bool recibir) override;
    // For a receive, converts back the texts the panel sent in this run (rows up to the last
    // progress value of their section), puts the copy in the working copy's place and marks the
    // project changed when a section moved; then deletes TMP.RUS.
    bool completar(bool recibir, const SeccionesMovidas &movidas) override;

private:
    ProjectStore &store_;
    const CasillasTransfer &casillas_;
};

} // namespace setvane
