// PAGEFS: a folder of the page. It may hold the archive the user picked,
// read-only under the name given with it, and every file created in it is
// an output whose bytes go straight into Blobs, which the browser may keep
// on disk, never into the module's memory. Mounted once as the Arena2
// folder, it holds both, so that the core's checks of file identities see
// the archive and the outputs side by side, as in the real folder; stat()
// gives each node its own inode number (Emscripten's node id) on one device.
//
// The archive is read through a window of the File: FileReaderSync is cheap
// per byte but dear per call. A read after a seek fetches little, as the
// extractor may want no more than a record there; each read that carries on
// where the window ends fetches twice as much as the last, up to WINDOW, so
// that every byte is fetched about once. Only the window is held, never the
// File. An output takes only appending writes and truncation to nothing,
// which is all that the extractor does; folders, names, renames and
// removals are MEMFS's.
mergeInto(LibraryManager.library, {
  $PAGEFS__deps: ['$FS', '$MEMFS'],
  $PAGEFS: {
    FIRST_FETCH: 64 * 1024,
    WINDOW: 4 * 1024 * 1024,
    reader: null,
    mount: function (mount) {
      var root = PAGEFS.createNode(null, '/', {{{ cDefine('S_IFDIR') }}} | 511, 0);
      var file = mount.opts.file;
      if (file) {
        var node = MEMFS.createNode(root, mount.opts.name, {{{ cDefine('S_IFREG') }}} | 292, 0);
        node.node_ops = { getattr: MEMFS.node_ops.getattr, setattr: PAGEFS.refuseChange };
        node.stream_ops = PAGEFS.archive_stream_ops;
        node.file = file;
        node.usedBytes = file.size;
        node.window = new Uint8Array(0);
        node.windowStart = 0;
        node.fetch = 0;
      }
      return root;
    },
    createNode: function (parent, name, mode, dev) {
      var node = MEMFS.createNode(parent, name, mode, dev);
      if (FS.isDir(node.mode)) {
        node.node_ops = Object.assign({}, node.node_ops, { mknod: PAGEFS.createNode });
      } else if (FS.isFile(node.mode)) {
        node.node_ops = PAGEFS.output_node_ops;
        node.stream_ops = PAGEFS.output_stream_ops;
        node.parts = [];
      }
      return node;
    },
    // Whether `path` is an output, rather than the archive or a folder.
    isOutput: function (path) {
      var found = FS.analyzePath(path);
      return found.exists && FS.isFile(found.object.mode) && found.object.parts !== undefined;
    },
    // The output's bytes as one Blob, made of its parts without copying them.
    blob: function (path) {
      if (!PAGEFS.isOutput(path)) {
        throw new FS.ErrnoError({{{ cDefine('EINVAL') }}});
      }
      return new Blob(FS.lookupPath(path).node.parts);
    },
    refuseChange: function () {
      throw new FS.ErrnoError({{{ cDefine('EROFS') }}});
    },
    // Makes the archive's window start at `position` and hold at least
    // `length` bytes where the file has them.
    fill: function (node, position, length) {
      var carriesOn = position === node.windowStart + node.window.length;
      node.fetch = carriesOn ? Math.min(2 * node.fetch, PAGEFS.WINDOW) : PAGEFS.FIRST_FETCH;
      var end = Math.min(node.usedBytes, position + Math.max(length, node.fetch));
      PAGEFS.reader = PAGEFS.reader || new FileReaderSync();
      try {
        node.window = new Uint8Array(PAGEFS.reader.readAsArrayBuffer(node.file.slice(position, end)));
      } catch (error) {
        // The file changed or went away since it was picked.
        node.window = new Uint8Array(0);
        throw new FS.ErrnoError({{{ cDefine('EIO') }}});
      }
      node.windowStart = position;
    },
    archive_stream_ops: {
      llseek: function (stream, offset, whence) {
        return MEMFS.stream_ops.llseek(stream, offset, whence);
      },
      read: function (stream, buffer, offset, length, position) {
        var node = stream.node;
        var wanted = Math.max(0, Math.min(length, node.usedBytes - position));
        var done = 0;
        while (done < wanted) {
          var at = position + done;
          var from = at - node.windowStart;
          if (from < 0 || from >= node.window.length) {
            PAGEFS.fill(node, at, wanted - done);
            from = 0;
          }
          var size = Math.min(wanted - done, node.window.length - from);
          buffer.set(node.window.subarray(from, from + size), offset + done);
          done += size;
        }
        return done;
      },
    },
    output_node_ops: {
      getattr: function (node) {
        return MEMFS.node_ops.getattr(node);
      },
      setattr: function (node, attr) {
        if (attr.size !== undefined && attr.size !== node.usedBytes) {
          if (attr.size !== 0) {
            throw new FS.ErrnoError({{{ cDefine('EPERM') }}});
          }
          node.parts = [];
          node.usedBytes = 0;
        }
        if (attr.mode !== undefined) node.mode = attr.mode;
        if (attr.timestamp !== undefined) node.timestamp = attr.timestamp;
      },
    },
    output_stream_ops: {
      llseek: function (stream, offset, whence) {
        return MEMFS.stream_ops.llseek(stream, offset, whence);
      },
      write: function (stream, buffer, offset, length, position) {
        var node = stream.node;
        if (position !== node.usedBytes) {
          throw new FS.ErrnoError({{{ cDefine('ESPIPE') }}});
        }
        if (length > 0) {
          node.parts.push(new Blob([buffer.subarray(offset, offset + length)]));
          node.usedBytes += length;
          node.timestamp = Date.now();
        }
        return length;
      },
    },
  },
});
