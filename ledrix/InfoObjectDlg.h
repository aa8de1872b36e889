#pragma once
// CInfoObjectDlg (dialog 150): the properties of an information object, the rich-text file it
// opens. The file is chosen from the ".rtf" files of the information folder or named anew;
// Edit starts the rich-text editor on it, OK ends with the completed name in m_fileName.
#include "DevicePropertiesDlg.h"
#include "InformationFiles.h"

#include <optional>

class QComboBox;

namespace ledrix {

inline constexpr int kDlgInfoObject = 150;
inline constexpr int kIdcInfoFile = 169;
inline constexpr int kIdcInfoEdit = 4;

class CInfoObjectDlg : public CDevicePropertiesDlg {
    Q_OBJECT
public:
    explicit CInfoObjectDlg(const QString &informationFolder, QWidget *parent = nullptr);

    // The device's FileName before; after OK, the completed name.
    QString m_fileName;

    void OnEdit();

protected:
    void showFields() override;
    // The valid name, completed; false after 61454.
    bool takeFields() override;

private:
    // The field's text when it is a valid name; nullopt after 61454.
    std::optional<QString> validName();
    // Completes a name that names no file yet.
    QString completed(const QString &name) const;
    void fillList();
    void showName(const QString &name);

    InformationFolder folder_;
    QComboBox *file_;
    QPushButton *edit_;
};

} // namespace ledrix
