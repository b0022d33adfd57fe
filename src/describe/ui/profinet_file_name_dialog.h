#pragma once
// TFProfinetFileName: composes the GSDML file name from a fixed first part (vendor word and
// hardware code), a free user part and a fixed date part.

#include <QDialog>
#include <QString>

#include "shell/variant_registry.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tess {

class AppContext;

class TFProfinetFileName : public QDialog {
  Q_OBJECT
public:
  // fixedPart2 is the date part, computed once when the program starts.
  TFProfinetFileName(AppContext& context, const QString& fixedPart2, QWidget* parent = nullptr);

  void setUserPart(const QString& text);
  QString userPart() const;
  // Name_File_XML: the composed name, valid after the dialog returned OK.
  QString fileName() const { return m_fileName; }

  void Set_Lang();

  // Characters a file name cannot hold (separators would also leave the chosen folder).
  static bool isValidUserPart(const QString& text);

  // The name the file gets with the user part as typed.
  QString composedName() const;

private:
  void Btn_OK_Click();
  void showFinalName();

  AppContext& m_context;
  QLabel* m_swCode;
  QLabel* m_subtitle;
  QLabel* m_select;
  QLabel* m_fixCaption1;
  QLabel* m_userCaption;
  QLabel* m_fixCaption2;
  QLabel* m_fix1;
  QLineEdit* m_user;
  QLabel* m_fix2;
  QLabel* m_final;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QString m_fileName;
};

} // namespace tess
