// FILEFS: the archive the user picked, as the one file of a read-only
// folder, under the name given with it. Reads are served from a window of
// the File read ahead in one go: FileReaderSync is cheap per byte but dear
// per call, and the extractor reads a few kilobytes at a time. Only the
// window is held, never the File.
mergeInto(LibraryManager.library, {
  $FILEFS__deps: ['$FS', '$MEMFS'],
  $FILEFS: {
    WINDOW: 4 * 1024 * 1024,
    reader: null,
    mount: function (mount) {
      var root = MEMFS.createNode(null, '/', {{{ cDefine('S_IFDIR') }}} | 365, 0);
      root.node_ops = Object.assign({}, root.node_ops, {
        mknod: function () {
          throw new FS.ErrnoError({{{ cDefine('EROFS') }}});
        },
      });
      var file = mount.opts.file;
      if (file) {
        var node = MEMFS.createNode(root, mount.opts.name, {{{ cDefine('S_IFREG') }}} | 292, 0);
        node.node_ops = { getattr: MEMFS.node_ops.getattr, setattr: FILEFS.setattr };
        node.stream_ops = FILEFS.stream_ops;
        node.file = file;
        node.usedBytes = file.size;
        node.window = new Uint8Array(0);
        node.windowStart = 0;
      }
      return root;
    },
    setattr: function () {
      throw new FS.ErrnoError({{{ cDefine('EROFS') }}});
    },
    // The bytes from `position` on, at least `length` of them where the file
    // has them, read into the node's window.
    fill: function (node, position, length) {
      var end = Math.min(node.usedBytes, position + Math.max(length, FILEFS.WINDOW));
      FILEFS.reader = FILEFS.reader || new FileReaderSync();
      try {
        var bytes = FILEFS.reader.readAsArrayBuffer(node.file.slice(position, end));
        node.window = new Uint8Array(bytes);
      } catch (error) {
        // The file changed or went away since it was picked.
        throw new FS.ErrnoError({{{ cDefine('EIO') }}});
      }
      node.windowStart = position;
    },
    stream_ops: {
      llseek: function (stream, offset, whence) {
        return MEMFS.stream_ops.llseek(stream, offset, whence);
      },
      read: function (stream, buffer, offset, length, position) {
        var node = stream.node;
        var wanted = Math.min(length, node.usedBytes - position);
        if (wanted <= 0) return 0;
        var windowEnd = node.windowStart + node.window.length;
        if (position < node.windowStart || position + wanted > windowEnd) {
          FILEFS.fill(node, position, wanted);
        }
        var from = position - node.windowStart;
        var size = Math.min(wanted, node.window.length - from);
        buffer.set(node.window.subarray(from, from + size), offset);
        return size;
      },
    },
  },
});
