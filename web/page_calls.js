// The calls of page_calls.h, made by the module's host: each goes on to the
// worker's script through Module.page, which it sets before the module runs.
mergeInto(LibraryManager.library, {
  kestrune_page_show_file_name: function (name, size) {
    Module.page.showFileName(UTF8ToString(name, size));
  },
  kestrune_page_set_progress_range: function (total) {
    Module.page.setProgressRange(total);
  },
  kestrune_page_set_progress_pos: function (pos) {
    Module.page.setProgressPos(pos);
  },
  kestrune_page_enable_close: function (on) {
    Module.page.enableClose(on !== 0);
  },
  kestrune_page_show_warning: function (text, textSize, caption, captionSize) {
    Module.page.showWarning(UTF8ToString(text, textSize), UTF8ToString(caption, captionSize));
  },
  kestrune_page_log: function (line, size) {
    Module.page.log(UTF8ToString(line, size));
  },
  // The script resolves the wait once the worker ahead has reported.
  kestrune_page_await_entry: function (index) {
    return Asyncify.handleAsync(function () {
      return Module.page.awaitEntry(index);
    });
  },
  kestrune_page_entry_cause: function (into, capacity) {
    var cause = Module.page.entryCause();
    if (capacity > 0) stringToUTF8(cause, into, capacity + 1);
    return lengthBytesUTF8(cause);
  },
  // The worker's script mounts its folders with PAGEFS.
  kestrune_page_finished__deps: ['$PAGEFS'],
  kestrune_page_finished__postset: 'Module["PAGEFS"] = PAGEFS;',
  kestrune_page_finished: function (status, cause, causeSize) {
    Module.page.finished(UTF8ToString(status), UTF8ToString(cause, causeSize));
  },
});
