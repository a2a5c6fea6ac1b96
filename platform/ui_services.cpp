/*
 * Maps each message kind to its standard caption and wraps the kind, caption, text and buttons
 * into one message-box request, so that MessageDlg callers give no caption. The Plain kind gets an
 * empty caption.
 */
#include "platform/ui_services.h"

namespace kvx {

QString StandardCaption(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return QStringLiteral("Information");
    case MessageKind::Warning: return QStringLiteral("Warning");
    case MessageKind::Error: return QStringLiteral("Error");
    case MessageKind::Confirmation: return QStringLiteral("Confirm");
    case MessageKind::Plain: break;
  }
  return QString();
}

MessageButton UiServices::MessageDlg(MessageKind kind, const QString& text,
                                     MessageButtons buttons) {
  return MessageBox(MessageBoxRequest{kind, StandardCaption(kind), text, buttons});
}

}  // namespace kvx
