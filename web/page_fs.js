// PAGEFS: a folder of the page. It may hold the archive the user picked,
// read-only under the name given with it, and every file created in it is
// an output whose bytes go into Blobs, which the browser may keep on disk,
// never into the module's memory. Mounted once as the Arena2 folder, it
// holds both, so that the core's checks of file identities see the archive
// and the outputs side by side, as in the real folder; stat() gives each
// node its own inode number (Emscripten's node id) on one device.
//
// The archive is read through a window of the File: FileReaderSync is cheap
// per byte but dear per call, a millisecond or more in some browsers. A read
// after a seek fetches little, as the extractor may want no more than a
// record there; each read that carries on where the last window ends fetches
// GROWTH times as much as the last, up to WINDOW, so that a whole entry takes
// a few calls. The windows before stay at hand, up to WINDOWS of them, the
// one used least recently given up first: the extractor steps back to where
// a chunk's stream ended, in a window it has just used, and between the
// entries reads records at the file's start before it goes on where it was.
// (Giving up the smallest would give up the small window a read has just
// begun in whenever the next one is fetched, and an archive that packs well
// steps back into it after every chunk of a few kilobytes.) So every byte is
// fetched about once, and only the windows are held, never the File.
//
// Where two workers share the archive (worker.js), each reads its entry in
// a part of the file of its own (PAGEFS.part): the command's worker before
// the offset of the data of the entry that the worker ahead extracts, the
// worker ahead from there. Windows grow only within the part, and the last
// one ends FIRST_FETCH past its end, for the command's reads step that far
// past the end of its entry's last stream: a fetch of its own there, at the
// end of the entry, would wait behind the other worker's (Chromium serves
// the reads and the Blobs of both workers one after another). A read outside
// the part fetches FIRST_FETCH at a time: the worker ahead's header and
// records. So the two fetch each byte about once between them.
//
// An output takes only appending writes and truncation to nothing, which is
// all that the extractor does; folders, names, renames and removals are
// MEMFS's. Its bytes gather in one staging buffer, shared by the outputs
// and held by one at a time, and go into a Blob when it is full, when
// another output writes, when the output is closed or when its Blob is
// asked for: some browsers spend far more on each Blob made than on its
// bytes, and a Blob made while the archive is read slows the reading there.
mergeInto(LibraryManager.library, {
  $PAGEFS__deps: ['$FS', '$MEMFS'],
  $PAGEFS: {
    FIRST_FETCH: 64 * 1024,
    GROWTH: 16,
    WINDOW: 8 * 1024 * 1024,
    WINDOWS: 3,
    STAGING: 8 * 1024 * 1024,
    staging: null, // {node, bytes, used}: the output that holds it, and its bytes
    reader: null,
    fetched: 0, // bytes read from Files so far, for whoever measures the window
    mount: function (mount) {
      var root = PAGEFS.createNode(null, '/', {{{ cDefine('S_IFDIR') }}} | 511, 0);
      var file = mount.opts.file;
      if (file) {
        var node = MEMFS.createNode(root, mount.opts.name, {{{ cDefine('S_IFREG') }}} | 292, 0);
        node.node_ops = { getattr: MEMFS.node_ops.getattr, setattr: PAGEFS.refuseChange };
        node.stream_ops = PAGEFS.archive_stream_ops;
        node.file = file;
        node.usedBytes = file.size;
        node.windows = []; // {start, bytes}, the one used least recently first
        node.fetch = 0; // how much the last fetch asked for
        node.fetchedTo = -1; // where the last fetch ended
        node.from = 0; // the part of the file that this worker reads its entry in
        node.to = Infinity;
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
    // The output's bytes as one Blob, made of its parts without copying them;
    // what is still staged becomes the last one.
    blob: function (path) {
      if (!PAGEFS.isOutput(path)) {
        throw new FS.ErrnoError({{{ cDefine('EINVAL') }}});
      }
      var node = FS.lookupPath(path).node;
      PAGEFS.flush(node);
      return new Blob(node.parts);
    },
    // Appends `bytes` to the output `node`, through the staging buffer.
    stage: function (node, bytes) {
      var staging = PAGEFS.staging;
      if (staging === null) {
        staging = PAGEFS.staging = { node: node, bytes: new Uint8Array(PAGEFS.STAGING), used: 0 };
      } else if (staging.node !== node) {
        PAGEFS.flush(staging.node);
        staging.node = node;
      }
      while (bytes.length > 0) {
        var size = Math.min(bytes.length, staging.bytes.length - staging.used);
        staging.bytes.set(bytes.subarray(0, size), staging.used);
        staging.used += size;
        bytes = bytes.subarray(size);
        if (staging.used === staging.bytes.length) PAGEFS.flush(node);
      }
    },
    // Puts what is staged for the output `node` into a Blob part of its own.
    flush: function (node) {
      var staging = PAGEFS.staging;
      if (staging !== null && staging.node === node && staging.used > 0) {
        node.parts.push(new Blob([staging.bytes.subarray(0, staging.used)]));
        staging.used = 0;
      }
    },
    // This worker reads its entry of the archive at `path` between the
    // offsets `from` and `to`.
    part: function (path, from, to) {
      var node = FS.lookupPath(path).node;
      node.from = from;
      node.to = to;
    },
    refuseChange: function () {
      throw new FS.ErrnoError({{{ cDefine('EROFS') }}});
    },
    // Fetches a window of the archive that starts at `position` and holds at
    // least `length` bytes where the file has them; it takes the place of
    // the window used least recently.
    fill: function (node, position, length) {
      var inPart = position >= node.from && position < node.to;
      node.fetch =
        inPart && position === node.fetchedTo
          ? Math.min(PAGEFS.GROWTH * node.fetch, PAGEFS.WINDOW)
          : PAGEFS.FIRST_FETCH;
      var end = Math.min(node.usedBytes, position + Math.max(length, node.fetch));
      if (inPart) end = Math.min(end, node.to + PAGEFS.FIRST_FETCH);
      PAGEFS.reader = PAGEFS.reader || new FileReaderSync();
      var bytes;
      try {
        bytes = new Uint8Array(PAGEFS.reader.readAsArrayBuffer(node.file.slice(position, end)));
      } catch (error) {
        // The file changed or went away since it was picked.
      }
      if (!bytes || bytes.length === 0) {
        throw new FS.ErrnoError({{{ cDefine('EIO') }}});
      }
      PAGEFS.fetched += bytes.length;
      node.fetchedTo = position + bytes.length;
      if (node.windows.length === PAGEFS.WINDOWS) node.windows.shift();
      var window = { start: position, bytes: bytes };
      node.windows.push(window);
      return window;
    },
    // The window that holds the byte at `position`, if one does, now the one
    // used most recently.
    windowAt: function (node, position) {
      for (var i = node.windows.length - 1; i >= 0; --i) {
        var window = node.windows[i];
        if (position >= window.start && position < window.start + window.bytes.length) {
          node.windows.splice(i, 1);
          node.windows.push(window);
          return window;
        }
      }
      return undefined;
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
          var window = PAGEFS.windowAt(node, at) || PAGEFS.fill(node, at, wanted - done);
          var from = at - window.start;
          var size = Math.min(wanted - done, window.bytes.length - from);
          buffer.set(window.bytes.subarray(from, from + size), offset + done);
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
          if (PAGEFS.staging !== null && PAGEFS.staging.node === node) PAGEFS.staging.used = 0;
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
          PAGEFS.stage(node, buffer.subarray(offset, offset + length));
          node.usedBytes += length;
          node.timestamp = Date.now();
        }
        return length;
      },
      // A closed output gives the staging buffer up, so that it holds on to
      // no output past its run.
      close: function (stream) {
        PAGEFS.flush(stream.node);
        if (PAGEFS.staging !== null && PAGEFS.staging.node === stream.node) {
          PAGEFS.staging.node = null;
        }
      },
    },
  },
});
