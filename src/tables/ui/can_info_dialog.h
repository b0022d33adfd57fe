#pragma once
// TF_Rec_Info and TF_Sen_Info: the frame list and, for the selected frame, the data array
// position of each of its eight bytes ("none" for none).

#include <QDialog>
#include <array>
#include <vector>

#include "tables/can_info.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QFrame;

namespace tess {

class AppContext;

class CanInfoDialog : public QDialog {
  Q_OBJECT
public:
  CanInfoDialog(AppContext& context, CanDirection direction, QWidget* parent = nullptr);

  CanDirection direction() const { return m_direction; }
  int numByteMax() const { return m_numByteMax; }
  const std::vector<CanFrameMap>& frames() const { return m_frames; }

  void formShow();
  void setLang();
  // Shows frame i (0-based) in the eight fields.
  void selectFrame(int index);
  // Leaving edit field k (1..8): stores its text, or shows the error and keeps the focus there.
  bool leaveField(int byte);
  bool okClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  AppContext& m_context;
  CanDirection m_direction;
  int m_numByteMax = 1439;
  std::vector<CanFrameMap> m_frames;
  int m_selected = -1;
  bool m_inLeave = false;
  QLabel* m_code;
  QLabel* m_desc;
  QLabel* m_listLabel;
  QLabel* m_bytesLabel;
  QListWidget* m_list;
  std::array<QFrame*, 8> m_panels{};
  std::array<QLabel*, 8> m_byteLabels{};
  std::array<QLineEdit*, 8> m_edits{};
  std::array<QLabel*, 8> m_ofLabels{};
  std::array<QLabel*, 8> m_notInUse{};
  QPushButton* m_ok;
  QPushButton* m_cancel;
};

} // namespace tess
