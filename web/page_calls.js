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
  // The worker's script mounts the picked archive with FILEFS and the
  // output folder with BLOBFS.
  kestrune_page_finished__deps: ['$FILEFS', '$BLOBFS'],
  kestrune_page_finished__postset: 'Module["FILEFS"] = FILEFS; Module["BLOBFS"] = BLOBFS;',
  kestrune_page_finished: function (extracted, cause, causeSize) {
    Module.page.finished(extracted !== 0, UTF8ToString(cause, causeSize));
  },
});
